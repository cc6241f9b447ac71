#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while: scripts/fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
"$root/scripts/setup.sh"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
for target in "$build"/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  echo "== $name (${seconds}s)"
  dirs=("$corpus")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  "$target" -max_total_time="$seconds" "${dirs[@]}" 2>&1 | tail -n 3
done
