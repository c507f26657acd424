#!/usr/bin/env bash
# Times quillon-batch against srec_cat and objcopy on the same generated
# files, in one run, and prints how many times faster it is than each; then
# the peak memory of each quillon-batch operation beside the image size.
#
#   tools/compare-peers.sh [BUILD_DIR] [MIB]
#
# BUILD_DIR: a Release build (default build/rel, configured and built here
# when missing, without the desktop program). MIB: the image size in MiB
# (default 64). Needs hyperfine, srecord, binutils and openssl (tools/install-deps.sh).
# Each ratio is printed beside its target. SMALL_ROUNDS (default 10) sets the
# series of the small-file row.
#
# FRESH=1 removes every output before each timed run, so that each tool
# creates its file instead of replacing the one of the run before: on ext4,
# renaming over a file (or truncating one) starts writing the new one back
# at once, and on a busy disk the wait for that can be most of a run.
#
# LARGE=1 also loads the largest image (2 GiB less one byte) from its HEX
# file (about 6 GB) beside reading that file, and times creating the largest
# image; it needs about 9 GB of free space in the temporary directory, is
# skipped without it, and deletes its files when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/rel}
mib=${2:-64}
runs=${RUNS:-5}

for tool in hyperfine srec_cat objcopy python3 openssl; do
  command -v "$tool" >/dev/null || { echo "compare-peers: $tool is not on PATH" >&2; exit 1; }
done
if [ ! -x "$build/src/app/batch/quillon-batch" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_UI=OFF \
    -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target quillon-batch -j 8 >/dev/null
fi
batch=$(realpath "$build/src/app/batch/quillon-batch")

work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The image sits at 16 MiB so that the HEX file needs 04 records only (which
# every peer reads alike) and the S-record file is all S3.
first=0x01000000
size=$((mib * 1024 * 1024))
image=$(printf '%08X-%08X' $((first)) $((first + size - 1)))

echo "Generating a $mib MiB image of random bytes and its HEX and S-record files..."
head -c "$size" /dev/urandom >image.bin
"$batch" --image "$image" --load image.bin --save image.hex --format HEX \
  --save image.s --format S
ls -l image.bin image.hex image.s | awk '{ printf "  %-10s %12d bytes\n", $9, $5 }'

# One hyperfine run per operation; the JSON files give the median times.
# One preparation per command, in the order every comparison names them, so
# that each removes only its own output and the checks below still see all.
prepare=()
if [ "${FRESH:-0}" = 1 ]; then
  for tool in q s o; do
    prepare+=(--prepare "rm -f $work/out-$tool.bin $work/out-$tool.hex $work/out-$tool.s")
  done
fi
compare() {
  local name=$1
  shift
  echo
  echo "== $name"
  hyperfine -N --warmup "${warmup:-1}" --runs "${count:-$runs}" "${prepare[@]}" \
    --export-json "$name.json" "$@" | grep -E "Time|±|^Benchmark" || true
}

compare hex-to-bin \
  -n quillon-batch "$batch --image $image --load image.hex --save out-q.bin --format BIN" \
  -n srec_cat "srec_cat image.hex -intel -offset -$first -o out-s.bin -binary" \
  -n objcopy "objcopy -I ihex -O binary image.hex out-o.bin"
cmp out-q.bin image.bin && cmp out-s.bin image.bin && cmp out-o.bin image.bin

compare srec-to-bin \
  -n quillon-batch "$batch --image $image --load image.s --save out-q.bin --format BIN" \
  -n srec_cat "srec_cat image.s -motorola -offset -$first -o out-s.bin -binary" \
  -n objcopy "objcopy -I srec -O binary image.s out-o.bin"
cmp out-q.bin image.bin && cmp out-s.bin image.bin && cmp out-o.bin image.bin

compare bin-to-hex \
  -n quillon-batch "$batch --image $image --load image.bin --save out-q.hex --format HEX" \
  -n srec_cat "srec_cat image.bin -binary -offset $first -o out-s.hex -intel -obs 16 -crlf" \
  -n objcopy "objcopy -I binary -O ihex --change-addresses $first image.bin out-o.hex"

compare bin-to-srec \
  -n quillon-batch "$batch --image $image --load image.bin --save out-q.s --format S" \
  -n srec_cat "srec_cat image.bin -binary -offset $first -o out-s.s -motorola -obs 16 -address-length=4 -crlf" \
  -n objcopy "objcopy -I binary -O srec --srec-len 16 --srec-forceS3 --change-addresses $first image.bin out-o.s"

# CRC-32 of the whole binary image, file read included on both sides; objcopy
# has none. srec_cat puts it little-endian after the data, which is cut out.
# Two commands, so none of the three output preparations applies.
last=$(printf '%08X' $((size - 1)))
saved_prepare=("${prepare[@]}")
prepare=()
compare crc32 \
  -n quillon-batch "$batch --image 0-$last --load image.bin --checksum 0-$last --algorithm CRC-32" \
  -n srec_cat "srec_cat image.bin -binary -crc32-l-e $size -crop $size $((size + 4)) -offset -$size -o crc-s.bin -binary"
prepare=("${saved_prepare[@]}")
crc_q=$("$batch" --image "0-$last" --load image.bin --checksum "0-$last" --algorithm CRC-32 | awk '{ print $3 }')
crc_s=$(od -An -tx4 crc-s.bin | tr -d ' ' | tr a-f A-F)
[ "$crc_q" = "$crc_s" ] || { echo "CRC-32 differs: quillon-batch $crc_q, srec_cat $crc_s" >&2; exit 1; }
echo "  both give $crc_q"

# SHA-256 of the whole binary image against openssl dgst of the same file,
# each a whole process with the file read: the digest is libcrypto's on
# both sides, so the figure is what the image and the load cost beside it.
prepare=()
compare sha256 \
  -n quillon-batch "$batch --image 0-$last --load image.bin --checksum 0-$last --algorithm SHA-256" \
  -n openssl "openssl dgst -sha256 image.bin"
prepare=("${saved_prepare[@]}")
sha_q=$("$batch" --image "0-$last" --load image.bin --checksum "0-$last" --algorithm SHA-256 | awk '{ print $3 }')
sha_o=$(openssl dgst -sha256 -r image.bin | awk '{ print toupper($1) }')
[ "$sha_q" = "$sha_o" ] || { echo "SHA-256 differs: quillon-batch $sha_q, openssl $sha_o" >&2; exit 1; }
echo "  both give $sha_q"
python3 - sha256.json <<'EOF'
import json, statistics, sys
with open(sys.argv[1]) as f:
    median = {r["command"]: statistics.median(r["times"]) for r in json.load(f)["results"]}
q, o = median["quillon-batch"], median["openssl"]
print("  quillon-batch %.1f ms, openssl dgst %.1f ms (medians): %.2fx openssl's (target <= 1.25x: %s)" % (
    q * 1e3, o * 1e3, q / o, "met" if q <= 1.25 * o else "NOT met"))
EOF

# A small file (3 KiB of data, about 9 KB of HEX), where starting the
# program and the safe save's file operations are most of the run. Each run
# takes about a millisecond, so that a shared machine's busy spells would
# decide a comparison of one long series after another: the three take
# turns in SMALL_ROUNDS series of 30 runs, and the medians are over all runs.
head -c 3072 /dev/urandom >small.bin
"$batch" --image 0-BFF --load small.bin --save small.hex --format HEX
echo
echo "== small-hex-to-bin (${SMALL_ROUNDS:-10} x 30 runs each, taking turns)"
for round in $(seq "${SMALL_ROUNDS:-10}"); do
  hyperfine -N --warmup 5 --runs 30 --style none "${prepare[@]}" --export-json "small-$round.json" \
    -n quillon-batch "$batch --image 0-BFF --load small.hex --save out-q.bin --format BIN" \
    -n srec_cat "srec_cat small.hex -intel -o out-s.bin -binary" \
    -n objcopy "objcopy -I ihex -O binary small.hex out-o.bin" >/dev/null
done
python3 - small-*.json <<'EOF'
import json, statistics, sys
# Beside the times, the processor time (user and system) of each: on a
# machine whose processors are all busy, the wait for one is most of a run
# this short, and the processor time shows what each needs.
times = {}
cpu = {}
for path in sys.argv[1:]:
    with open(path) as f:
        for r in json.load(f)["results"]:
            times.setdefault(r["command"], []).extend(r["times"])
            cpu.setdefault(r["command"], []).append(r["user"] + r["system"])
results = []
for command, t in times.items():
    results.append({"command": command, "median": statistics.median(t), "mean": statistics.mean(t)})
    print("  %-14s median %.3f ms, mean %.3f ms, processor %.3f ms, over %d runs" % (
        command, statistics.median(t) * 1e3, statistics.mean(t) * 1e3,
        statistics.mean(cpu[command]) * 1e3, len(t)))
q = statistics.mean(cpu["quillon-batch"])
print("  processor time: %.2fx objcopy's, %.2fx srec_cat's (target <= 1x objcopy: %s)" % (
    q / statistics.mean(cpu["objcopy"]), q / statistics.mean(cpu["srec_cat"]),
    "met" if q <= statistics.mean(cpu["objcopy"]) else "NOT met"))
with open("small-hex-to-bin.json", "w") as f:
    json.dump({"results": results}, f)
EOF
cmp out-q.bin small.bin && cmp out-s.bin small.bin && cmp out-o.bin small.bin

echo
echo "== How many times faster quillon-batch is (peer's median time / quillon-batch's)"
python3 - hex-to-bin srec-to-bin bin-to-hex bin-to-srec crc32 small-hex-to-bin <<'EOF'
import json, sys
# Targets: times faster than (srec_cat, objcopy); None where none is set.
targets = {"hex-to-bin": (50, 12), "srec-to-bin": (None, None),
           "bin-to-hex": (None, 3), "bin-to-srec": (None, 3), "crc32": (None, None),
           "small-hex-to-bin": (None, 1)}
def beside(ratio, target):
    if target is None:
        return "%8.1fx                " % ratio
    return "%8.1fx (>= %2dx %-7s)" % (ratio, target, "met" if ratio >= target else "NOT met")
print("%-16s %10s %10s %10s %24s %24s" % ("operation", "quillon", "srec_cat", "objcopy",
                                          "srec_cat", "objcopy"))
for name in sys.argv[1:]:
    # Medians: on a shared machine a few runs that wait for the processor
    # or the disk pull a mean far off.
    with open(name + ".json") as f:
        mean = {r["command"]: r["median"] for r in json.load(f)["results"]}
    q = mean["quillon-batch"]
    o = mean.get("objcopy")
    ts, to = targets[name]
    print("%-16s %9.4fs %9.4fs %10s %s %s" % (
        name, q, mean["srec_cat"], "%9.4fs" % o if o else "-", beside(mean["srec_cat"] / q, ts),
        beside(o / q, to) if o else "-"))
EOF

# Peak resident memory of each operation, beside the image it holds. The
# files are up to three times the image; a window of 1 MiB shows that the
# file's size does not count.
echo
echo "== Peak memory of quillon-batch (maximum resident set), image $mib MiB"
peak() {
  local what=$1
  shift
  local kib
  kib=$( { /usr/bin/env time -f %M "$@" >/dev/null; } 2>&1 | tail -1)
  printf "  %-38s %8d KiB  (image + %d KiB)\n" "$what" "$kib" $((kib - size / 1024))
}
if /usr/bin/env time -f %M true >/dev/null 2>&1; then
  peak "create the image only" "$batch" --image "$image" --dump "${image%-*}"
  peak "load HEX" "$batch" --image "$image" --load image.hex
  peak "load S-record" "$batch" --image "$image" --load image.s
  peak "load binary" "$batch" --image "$image" --load image.bin
  peak "load HEX, 1 MiB window" "$batch" --image "$image" --load image.hex \
    --window "${image%-*}-$(printf '%08X' $((first + 0xFFFFF)))"
  peak "fill and SUM" "$batch" --image "$image" --fill "$image" 5A --sum "$image"
  peak "save HEX" "$batch" --image "$image" --save out.hex --format HEX
  peak "save S-record" "$batch" --image "$image" --save out.s --format S
  peak "save binary" "$batch" --image "$image" --save out.bin --format BIN
else
  echo "  (GNU time is not installed: skipped)"
fi

if [ "${LARGE:-0}" = 1 ]; then
  echo
  echo "== The largest image (7FFFFFFF bytes) from its HEX file"
  rm -f image.bin image.hex image.s out*.bin out*.hex out*.s
  need_kib=$((9 * 1024 * 1024))
  free_kib=$(df -Pk . | awk 'NR == 2 { print $4 }')
  if [ "$free_kib" -lt "$need_kib" ]; then
    echo "  skipped: $((free_kib / 1024)) MiB free here, about $((need_kib / 1024)) MiB needed"
  else
    large=00000000-7FFFFFFE
    head -c $((0x7FFFFFFF)) /dev/urandom >large.bin
    "$batch" --image "$large" --load large.bin --save large.hex --format HEX
    rm -f large.bin
    bytes=$(stat -c %s large.hex)
    echo "  large.hex: $bytes bytes"
    hyperfine -N --warmup 1 --runs 3 --export-json large.json \
      -n create "$batch --image $large --dump 00000000" \
      -n load-hex "$batch --image $large --load large.hex" \
      -n read-file "cat large.hex" | grep -E "Time|^Benchmark" || true
    python3 - "$bytes" <<'EOF'
import json, sys
size = int(sys.argv[1])
with open("large.json") as f:
    mean = {r["command"]: r["mean"] for r in json.load(f)["results"]}
create, load, read = mean["create"], mean["load-hex"], mean["read-file"]
# The load's time includes creating the image; the rate counts the whole run.
print("  create the image alone: %.3f s (target < 0.15 s: %s)" %
      (create, "met" if create < 0.15 else "NOT met"))
print("  load: %.3f s, %.2f GB/s of text (target >= 8 GB/s: %s)" %
      (load, size / load / 1e9, "met" if size / load >= 8e9 else "NOT met"))
print("  reading the file (cat to a pipe): %.3f s, %.2f GB/s" % (read, size / read / 1e9))
EOF
    rm -f large.hex large.json
  fi
fi
