#!/usr/bin/env bash
# Sets everything up and runs the program. Without arguments it adds the simulated mouse and
# mouse pad (--demo) beside any real device; other arguments go to the program instead
# (scripts/run.sh --screenshot main.png --demo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
if (($# == 0)); then set -- --demo; fi
exec "$root/build/bin/vantor-t518" "$@"
