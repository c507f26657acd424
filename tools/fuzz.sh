#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang) and runs them.
#
#   tools/fuzz.sh SECONDS [TARGET...]   random runs of SECONDS each, e.g.
#                                       tools/fuzz.sh 60, tools/fuzz.sh 3600 line_reader
#   tools/fuzz.sh --fixed [TARGET...]   what CI runs: the same result on every run
#
# Random runs keep each target's corpus in build/fuzz/corpus/TARGET, so a
# later run goes on from where the last one stopped. --fixed first replays
# every seed input once (-runs=0), then makes a fixed number of executions
# from a fixed seed (-seed, -runs; the table in fixed_runs, about a minute
# each with all five at once on a shared 15-core machine) starting from the
# seeds alone, so that a pass or a failure is the same on every run of the
# same code. Seeds come from fuzz/seeds, tests/data and ../shared/corpus.
#
# Targets run FUZZ_JOBS at a time (default 1). For long random runs,
# FUZZ_WORKERS=N (default 1) runs each target in N processes at once over
# one shared corpus (libFuzzer's -fork), e.g. FUZZ_WORKERS=$(nproc)
# tools/fuzz.sh 3600 load_parallel. A crash, leak, timeout or
# out-of-memory input is kept in build/fuzz/artifacts/ and makes the script
# fail. Ends with one line per target: executions, seconds, crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: tools/fuzz.sh SECONDS|--fixed [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
fixed=0
seconds=0
if [ "$1" = --fixed ]; then
  fixed=1
elif [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
else
  usage
fi
shift
fixed_seed=1
all=(load_intel_hex load_srecord load_binary load_by_content line_reader load_elf load_parallel export
  load_uf2 load_dfuse load_ti_txt)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
jobs=${FUZZ_JOBS:-1}
workers=${FUZZ_WORKERS:-1}
[[ $workers =~ ^[1-9][0-9]*$ ]] || { echo "FUZZ_WORKERS must be a number of processes" >&2; exit 2; }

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
    # Six loads an input, chunks of a few bytes each reading ahead 4 KiB.
    load_parallel) echo 4096 ;;
    # 16 bytes of choices and 8 a write into the image; more are not read.
    export) echo 144 ;;
    *) echo 8192 ;;
  esac
}

# Executions of a --fixed run, from rates measured with the seeds alone.
fixed_runs() {
  case $1 in
    load_binary) echo 1400000 ;;
    load_intel_hex | load_srecord) echo 150000 ;;
    load_by_content) echo 60000 ;;
    line_reader) echo 20000 ;;
    load_elf) echo 2000000 ;;
    load_parallel) echo 15000 ;;
    export) echo 12000 ;;
    load_uf2 | load_dfuse) echo 2000000 ;;
    load_ti_txt) echo 1500000 ;;
  esac
}

run() {
  local t=$1
  local bin="$out/fuzz/${t}_fuzzer"
  [ -x "$bin" ] || { echo "no fuzz target $t" >&2; return 2; }
  local common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$out/artifacts/$t-")
  if [ "$fixed" -eq 0 ]; then
    mkdir -p "$out/corpus/$t"
    local fork=()
    [ "$workers" -gt 1 ] && fork=(-fork="$workers")
    "$bin" -max_total_time="$seconds" -max_len="$(max_len "$t")" "${fork[@]}" "${common[@]}" \
      "$out/corpus/$t" "${seeds[@]}" >"$out/logs/$t.log" 2>&1
    return
  fi
  # Every seed whole (no -max_len), then the fixed run into a corpus that
  # starts empty each time, since a corpus kept from before would change it.
  local work rc=0
  work=$(mktemp -d "$out/fixed-$t.XXXXXX")
  if "$bin" -runs=0 "${common[@]}" "${seeds[@]}" >"$out/logs/$t.log" 2>&1 &&
    "$bin" -seed="$fixed_seed" -runs="$(fixed_runs "$t")" -max_len="$(max_len "$t")" \
      "${common[@]}" "$work" "${seeds[@]}" >>"$out/logs/$t.log" 2>&1; then
    rc=0
  else
    rc=$?
  fi
  rm -rf "$work"
  return "$rc"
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
  # Forked workers report only their running totals.
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  [ -n "$took" ] || took=$(sed -n 's/^INFO: exiting: [0-9]* time: \([0-9]*\)s.*/\1/p' "$log" | tail -n 1)
  crashes=$(find "$out/artifacts" -name "$t-*" | wc -l)
  printf '%-18s %12s %8s %8s\n' "$t" "${runs:-?}" "${took:-?}" "$crashes"
  if [ "${status[$t]}" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    echo "--- $t failed (exit ${status[$t]}); the end of $log:" >&2
    tail -n 40 "$log" >&2
  fi
done
exit "$failed"
