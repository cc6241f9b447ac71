#!/usr/bin/env bash
# The soak: scripts/soak.sh MINUTES [BUILD_DIR]
# Runs the program of BUILD_DIR (build-asan when it exists, else build) with --demo and a random
# script of MINUTES minutes (tools/soak_script.py; SOAK_SEED=N repeats a run) under a temporary
# HOME, samples its resident memory every 10 s, and fails on a crash, a sanitizer report, a
# profile file that is not valid JSON, or (runs of 10 minutes or more) resident memory grown by
# 5 MB or more between the sample at a sixth of the run and the last one. The script's own
# failed lines do not count: a random user's clicks often do not hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:?usage: scripts/soak.sh MINUTES [BUILD_DIR]}
if [[ $# -ge 2 ]]; then
  build=$(cd "$2" && pwd)
elif [[ -x "$root/build-asan/bin/vantor-t518" ]]; then
  build="$root/build-asan"
else
  build="$root/build"
fi
program="$build/bin/vantor-t518"
[[ -x "$program" ]] || { echo "soak: no program at $program" >&2; exit 2; }

work=$(mktemp -d /tmp/vantor-soak.XXXXXX)
mkdir -p "$work/home" "$work/run" "$work/cwd"
chmod 700 "$work/run"
seedArg=()
[[ -n "${SOAK_SEED:-}" ]] && seedArg=(--seed "$SOAK_SEED")
python3 "$root/tools/soak_script.py" "$minutes" "${seedArg[@]}" --out "$work/soak.script" --stats "$work/stats"
read -r seed actions plugs faults lines <"$work/stats"
echo "soak: seed $seed, $minutes min, $actions actions, $plugs plugs and unplugs, $faults faults ($lines lines)"
echo "soak: $program; files in $work"

# What the script's dialogs may be answered with besides its own exports.
head -c 700 /dev/urandom >"$work/cwd/garbage.json"
printf '{"ProfileName": "half", "DPI": [400, 8' >"$work/cwd/truncated.json"

# AddressSanitizer keeps freed memory in quarantine, 256 MB by default, which it fills over the
# first minutes and then churns by tens of MB: a smaller one lets resident memory show the
# program's own growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
[[ "$ASAN_OPTIONS" == *quarantine_size_mb* ]] || ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(
  cd "$work/cwd"
  exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME= XDG_CONFIG_HOME= \
    SDL_VIDEODRIVER=offscreen "$program" --demo --script "$work/soak.script"
) >"$work/stdout" 2>"$work/stderr" &
pid=$!

# Resident memory every 10 s; a run that takes three times its length and two minutes is hung.
# rss_kb is what the limit is on; anon_kb (heap and stacks) and file_kb (mapped files such as fonts
# and images) tell the program's own growth from pages of files it has read.
echo "seconds,rss_kb,anon_kb,file_kb" >"$work/rss.csv"
start=$SECONDS
limit=$(python3 -c "print(int($minutes * 180 + 120))")
hung=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} /^RssFile:/ {f = $2} END {if (r) print r "," a "," f}' \
    "/proc/$pid/status" 2>/dev/null || true)
  [[ -n "$rss" ]] && echo "$((SECONDS - start)),$rss" >>"$work/rss.csv"
  if (( SECONDS - start > limit )); then
    hung=1
    kill -TERM "$pid" 2>/dev/null || true
    break
  fi
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
done
set +e
wait "$pid"
status=$?
set -e
elapsed=$((SECONDS - start))

fail=()
(( hung )) && fail+=("the program did not end within $limit s")
# 0: every line held, 1: some did not; anything else is a crash or a refusal to start.
if (( status > 1 )); then
  fail+=("exit status $status$( (( status > 128 )) && echo " (signal $((status - 128)))")")
fi
if grep -qE "ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" "$work/stderr"; then
  fail+=("sanitizer report in $work/stderr")
fi
failedLines=$(grep -c "^$work/soak.script:[0-9]*:" "$work/stderr" || true)

# Every profile file the program keeps, and every file it exported, must still parse.
badJson=$(python3 - "$work/home" "$work/cwd" <<'EOF'
import glob, json, os, sys
paths = glob.glob(os.path.join(sys.argv[2], "soak_*.json"))
for folder, _, files in os.walk(sys.argv[1]):
    paths += [os.path.join(folder, name) for name in files
              if name.lower().endswith(".json") or name == "ProfileList.ini"]
bad = []
for path in sorted(paths):
    try:
        with open(path, encoding="utf-8-sig") as f:
            json.load(f)
    except Exception as e:  # noqa: BLE001 - any file that does not read back is a finding
        bad.append(f"{path}: {e}")
print(f"soak: {len(paths)} profile and exported files checked", file=sys.stderr)
print("\n".join(bad))
EOF
)
[[ -n "$badJson" ]] && fail+=("profile files that are not valid JSON:
$badJson")

# Resident memory at a sixth of the run and at its end, each the median of the three samples
# nearest to that moment.
read -r early late < <(python3 - "$work/rss.csv" "$elapsed" <<'EOF'
import csv, statistics, sys
rows = [(int(r["seconds"]), int(r["rss_kb"])) for r in csv.DictReader(open(sys.argv[1]))]
def near(t):
    return int(statistics.median(kb for _, kb in sorted(rows, key=lambda r: abs(r[0] - t))[:3]))
print(f"{near(int(sys.argv[2]) / 6)} {near(rows[-1][0])}" if rows else "0 0")
EOF
)
growth=$((late - early))
echo "soak: ended after ${elapsed} s, exit status $status, $failedLines script lines did not hold"
echo "soak: RSS ${early} kB at a sixth of the run, ${late} kB at the end (growth ${growth} kB); samples in $work/rss.csv"
# A sanitizer's allocator keeps freed memory in quarantine and its own caches, and its resident
# memory swings by several MB between samples: the limit holds for builds without one.
sanitizer=$(sed -n 's/^VANTOR_SANITIZE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if python3 -c "import sys; sys.exit(0 if $minutes >= 10 else 1)" && (( growth >= 5 * 1024 )); then
  if [[ -n "$sanitizer" ]]; then
    echo "soak: memory growth not judged: $sanitizer sanitizer build (run a plain build for it)"
  else
    fail+=("resident memory grew by $growth kB")
  fi
fi

if (( ${#fail[@]} )); then
  echo "soak FAILED (seed $seed):" >&2
  printf '  %s\n' "${fail[@]}" >&2
  tail -n 40 "$work/stderr" >&2
  exit 1
fi
echo "soak passed (seed $seed)"
