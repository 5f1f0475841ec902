#!/bin/sh
# Compares zrn-publish's patch creation and application with bsdiff/bspatch,
# zstd --patch-from and (when installed) xdelta3 on one seeded asset-like file
# with scattered edits. Prints one table row per tool: seconds, peak memory
# (MiB, from /usr/bin/time) and patch size.
#   bench/patch_compare.sh <folder with zrn-publish> [size in MiB, default 200]
set -eu
bin=$1
size=${2:-200}
work=$(mktemp -d /tmp/zrn-patch-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$size" <<'PY'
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

measure() {  # name, command...
  name=$1; shift
  if ! /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1; then
    echo "| $name | failed | | |"
    return 1
  fi
  read -r seconds kib < "$work/time"
  echo "| $name | $seconds | $((kib / 1024)) |"
}

row() {  # name, patch file, command...
  name=$1; patch=$2; shift 2
  line=$(measure "$name" "$@") || { echo "$line"; return; }
  bytes=""
  [ -n "$patch" ] && bytes=$(stat -c %s "$patch")
  echo "$line $bytes |"
}

check() { cmp -s "$work/new" "$1" || echo "| $1 | WRONG OUTPUT | | |"; }

echo "| step | seconds | peak MiB | patch bytes |"
echo "|---|---|---|---|"
row "zrn-publish diff" "$work/zrn.patch" "$bin/zrn-publish" diff "$work/old" "$work/new" "$work/zrn.patch"
row "bsdiff" "$work/bs.patch" bsdiff "$work/old" "$work/new" "$work/bs.patch"
row "zstd --long=31 --patch-from" "$work/zstd.patch" \
    zstd -q -f --long=31 --patch-from="$work/old" "$work/new" -o "$work/zstd.patch"
if command -v xdelta3 > /dev/null; then
  row "xdelta3 -e" "$work/xd.patch" xdelta3 -f -e -s "$work/old" "$work/new" "$work/xd.patch"
fi
row "zrn-publish apply (streaming)" "" "$bin/zrn-publish" apply "$work/old" "$work/zrn.patch" "$work/out1"
check "$work/out1"
row "zrn-publish apply --in-memory" "" "$bin/zrn-publish" apply "$work/old" "$work/zrn.patch" "$work/out2" --in-memory
check "$work/out2"
row "bspatch" "" bspatch "$work/old" "$work/out3" "$work/bs.patch"
check "$work/out3"
row "zstd -d --patch-from" "" zstd -q -f -d --long=31 --patch-from="$work/old" "$work/zstd.patch" -o "$work/out4"
check "$work/out4"
if command -v xdelta3 > /dev/null; then
  row "xdelta3 -d" "" xdelta3 -f -d -s "$work/old" "$work/xd.patch" "$work/out5"
  check "$work/out5"
fi
