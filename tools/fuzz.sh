#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang) and runs each for SECONDS.
#
#   tools/fuzz.sh SECONDS [TARGET...]     e.g. tools/fuzz.sh 60, tools/fuzz.sh 3600 line_reader
#
# Targets run FUZZ_JOBS at a time (default 1). Each keeps its corpus in
# build/fuzz/corpus/TARGET, so a later run goes on from where the last one
# stopped; seeds come from fuzz/seeds, tests/data and ../shared/corpus.
# A crash, leak, timeout or out-of-memory input is kept in
# build/fuzz/artifacts/ and makes the script fail. Ends with one line per
# target: executions, seconds, crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: tools/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
all=(load_intel_hex load_srecord load_binary load_by_content line_reader)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
jobs=${FUZZ_JOBS:-1}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(($(nproc) < 8 ? $(nproc) : 8))"

seeds=(fuzz/seeds)
[ -d tests/data ] && seeds+=(tests/data)
[ -d ../shared/corpus ] && seeds+=(../shared/corpus)

out=build/fuzz
mkdir -p "$out/artifacts" "$out/logs"

# Text records never need more than a few lines to reach any state; longer
# inputs only slow the run down.
max_len() {
  case $1 in
    load_binary) echo 4096 ;;
    *) echo 8192 ;;
  esac
}

run() {
  local t=$1
  local bin="$out/fuzz/${t}_fuzzer"
  [ -x "$bin" ] || { echo "no fuzz target $t" >&2; return 2; }
  mkdir -p "$out/corpus/$t"
  "$bin" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
    "$out/corpus/$t" "${seeds[@]}" >"$out/logs/$t.log" 2>&1
}

declare -A status
running=0
for t in "${targets[@]}"; do
  rm -f "$out/artifacts/$t-"*
  run "$t" &
  pids[$!]=$t
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n -p done_pid && rc=0 || rc=$?
    status[${pids[$done_pid]}]=$rc
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n -p done_pid && rc=0 || rc=$?
  status[${pids[$done_pid]}]=$rc
  running=$((running - 1))
done

failed=0
printf '%-18s %12s %8s %8s\n' target executions seconds crashes
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  crashes=$(find "$out/artifacts" -name "$t-*" | wc -l)
  printf '%-18s %12s %8s %8s\n' "$t" "${runs:-?}" "${took:-?}" "$crashes"
  if [ "${status[$t]}" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    echo "--- $t failed (exit ${status[$t]}); the end of $log:" >&2
    tail -n 40 "$log" >&2
  fi
done
exit "$failed"
