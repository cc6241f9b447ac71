#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, two at a time:
# scripts/fuzz.sh [seconds] [target names...]. Prints each target's executions and whether it
# crashed (with the path of the input that did); exits non-zero when any target crashed.
# FUZZ_RUNS=N also ends a target after N executions (a campaign: FUZZ_RUNS=10000000 and 3600 s);
# FUZZ_JOBS=N runs N targets at a time. The corpus in the build folder grows from run to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"
"$root/scripts/setup.sh"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc 2>/dev/null || echo 2)" >/dev/null

targets=()
if [[ $# -gt 0 ]]; then
  for name in "$@"; do targets+=("$build/fuzz/fuzz_${name#fuzz_}"); done
else
  for target in "$build"/fuzz/fuzz_*; do [[ -x "$target" ]] && targets+=("$target"); done
fi

logs="$build/fuzz-logs"
mkdir -p "$logs"

# One target: its corpus grows in the build folder, the seeds are only read; a crash input goes
# to the build folder's artifacts and a hang counts as a crash.
run_one() {
  local target=$1 name corpus seeds artifacts
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  mkdir -p "$corpus" "$artifacts"
  local dirs=("$corpus")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  local status=0
  local runs=()
  [[ -n "${FUZZ_RUNS:-}" ]] && runs=(-runs="$FUZZ_RUNS")
  "$target" -max_total_time="$seconds" "${runs[@]}" -timeout=10 -artifact_prefix="$artifacts" "${dirs[@]}" \
    >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [[ $running -ge ${FUZZ_JOBS:-2} ]]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log="$logs/$name.log"
  status=$(cat "$logs/$name.status" 2>/dev/null || echo 1)
  runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  if [[ "$status" == 0 ]]; then
    printf '%-28s %10s executions, no crash\n' "$name" "${runs:-?}"
  else
    failed=1
    printf '%-28s %10s executions, CRASHED (exit %s)\n' "$name" "${runs:-?}" "$status"
    grep -E 'ERROR: |runtime error|Test unit written to|SUMMARY' "$log" | head -n 8 | sed 's/^/    /'
    echo "    full log: $log"
  fi
done
exit "$failed"
