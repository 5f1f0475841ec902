#!/bin/sh
# Compares zrn-publish's patch creation and application with bsdiff/bspatch,
# xdelta3 and zstd --patch-from on one seeded asset-like file with scattered
# edits. Every step runs RUNS times (the machine is shared, so the best time
# counts); one table row per step: best seconds, every run's seconds, the
# best run's CPU seconds (user + system; less disturbed by other load), peak
# memory (MiB, from /usr/bin/time) and patch size. Every output is checked
# against the new file with cmp.
#   bench/patch_compare.sh <folder with zrn-publish> [size in MiB, default 200] [runs, default 2]
# ZRN_PATCH_BENCH_DATA=<folder>: make old/new there once and reuse them later.
# ZRN_PATCH_BENCH_ONLY=zrn: only the zrn-publish rows (e.g. for a second build
# on the same data).
set -eu
bin=$1
size=${2:-200}
runs=${3:-2}
work=$(mktemp -d /tmp/zrn-patch-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
data=${ZRN_PATCH_BENCH_DATA:-$work}
only=${ZRN_PATCH_BENCH_ONLY:-all}
mkdir -p "$data"

if [ ! -f "$data/old" ] || [ ! -f "$data/new" ]; then
python3 - "$data" "$size" <<'PY'
import random, sys
folder, size = sys.argv[1], int(sys.argv[2]) << 20
random.seed(20241212)
# Mostly low-entropy noise (like compressed textures and meshes, no long
# repeats), with one block in ten drawn from a small vocabulary of records.
table = bytes(random.randrange(16) * 17 for _ in range(256))
vocabulary = [random.randbytes(random.randrange(16, 2048)) for _ in range(256)]
parts, total = [], 0
while total < size:
    block = random.choice(vocabulary) if random.random() < 0.1 else \
        random.randbytes(random.randrange(1024, 65536)).translate(table)
    parts.append(block)
    total += len(block)
old = bytearray(b"".join(parts)[:size])
new = bytearray(old)
# Scattered realistic edits: changed records, inserted and removed runs.
for i in range(size // (100 << 10)):
    at = random.randrange(len(new))
    n = random.randrange(1, 512)
    kind = i % 3
    if kind == 0:
        new[at:at] = random.randbytes(n)
    elif kind == 1:
        del new[at:at + n]
    else:
        new[at:at + n] = bytes(b ^ 0x5A for b in new[at:at + n])
open(folder + "/old", "wb").write(old)
open(folder + "/new", "wb").write(new)
PY
fi

# Runs the command RUNS times; prints "best|all runs|cpu|peak MiB" (CPU and
# peak of the fastest run), or fails when any run fails.
measure() {
  best=""; all=""; best_kib=""; best_cpu=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" || return 1
    read -r seconds kib user system < "$work/time"
    all="$all${all:+ / }$seconds"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds; best_kib=$kib; best_cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
    fi
    i=$((i + 1))
  done
  echo "$best|$all|$best_cpu|$((best_kib / 1024))"
}

row() {  # name, patch file or "", output to check or "", command...
  name=$1; patch=$2; output=$3; shift 3
  if ! result=$(measure "$@"); then
    echo "| $name | failed: $(head -c 200 "$work/stderr") | | | | |"
    return
  fi
  bytes=""
  [ -n "$patch" ] && bytes=$(stat -c %s "$patch")
  if [ -n "$output" ] && ! cmp -s "$data/new" "$output"; then
    echo "| $name | WRONG OUTPUT | | | | |"
    return
  fi
  echo "$result" | awk -F'|' -v name="$name" -v bytes="$bytes" \
    '{ printf "| %s | %s | %s | %s | %s | %s |\n", name, $1, $2, $3, $4, bytes }'
}

echo "old $(stat -c %s "$data/old") bytes, new $(stat -c %s "$data/new") bytes, best of $runs runs"
echo "| step | seconds (best) | seconds (each run) | CPU seconds | peak MiB | patch bytes |"
echo "|---|---|---|---|---|---|"
zrn="$bin/zrn-publish"
row "zrn-publish diff" "$work/zrn.patch" "" "$zrn" diff "$data/old" "$data/new" "$work/zrn.patch"
if [ "$only" = all ]; then
  row "bsdiff" "$work/bs.patch" "" bsdiff "$data/old" "$data/new" "$work/bs.patch"
  row "xdelta3 -e" "$work/xd.patch" "" xdelta3 -f -e -s "$data/old" "$data/new" "$work/xd.patch"
  row "zstd --long=31 --patch-from" "$work/zstd.patch" "" \
      zstd -q -f --long=31 --patch-from="$data/old" "$data/new" -o "$work/zstd.patch"
fi
row "zrn-publish apply (streaming)" "" "$work/out1" "$zrn" apply "$data/old" "$work/zrn.patch" "$work/out1"
row "zrn-publish apply --in-memory" "" "$work/out2" \
    "$zrn" apply "$data/old" "$work/zrn.patch" "$work/out2" --in-memory
if [ "$only" = all ]; then
  row "bspatch" "" "$work/out3" bspatch "$data/old" "$work/out3" "$work/bs.patch"
  row "xdelta3 -d" "" "$work/out4" xdelta3 -f -d -s "$data/old" "$work/xd.patch" "$work/out4"
  row "zstd -d --patch-from" "" "$work/out5" \
      zstd -q -f -d --long=31 --patch-from="$data/old" "$work/zstd.patch" -o "$work/out5"
fi
