#!/usr/bin/env bash
# Sets everything up and runs the program. Without hardware, add --demo for simulated devices.
# Until the window exists the program is the device lister: scripts/run.sh [hid-describe args]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
if (($# == 0)); then set -- --list --demo; fi
exec "$root/build/tools/hid-describe" "$@"
