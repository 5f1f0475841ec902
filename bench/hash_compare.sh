#!/bin/bash
# Repair hashing: the launcher's PrepareState over a game folder without its
# "version_map.txt" (zrn-hashbench state: every file digested, progress after
# each) against md5sum over the same files in the same run, warm and cold.
#   bench/hash_compare.sh <folder with zrn-hashbench> [rounds, default 3]
# Environment: ZRN_BENCH_DIR parent of the work folder (default /var/tmp);
# TREE_MIB (default 1024) and FILES (default 2000) size the seeded tree;
# CACHES "warm cold" (default both; cold needs a writable
# /proc/sys/vm/drop_caches, i.e. root, and is skipped otherwise);
# BOOST=1 gives this script's scheduler autogroup nice -20 (root), so on a
# machine shared with other sessions' builds every tool gets close to both
# cores, as on an otherwise idle machine (the kernel shares CPU between
# sessions first, so a second thread or process alone gains little there).
# Tools, rounds interleaved:
#   zrn-hashbench state   the state's hashing loop (helper threads)
#   zrn-hashbench serial  the same files one after another with FileMd5 (the loop before)
#   md5sum                one md5sum process over every file, as a user runs it
#   xargs -P2 md5sum      two md5sum processes at a time, 50 files each (reference)
# Every tool's digests are compared with md5sum's (not timed). Prints one
# markdown row per cache mode and tool: median wall, MB/s, speed relative to
# md5sum's median, median CPU (user + sys) and peak RSS.
set -euo pipefail
bin=$(cd "$1" && pwd)
rounds=${2:-3}
tree_mib=${TREE_MIB:-1024}
files=${FILES:-2000}
caches=${CACHES:-warm cold}
if [ "${BOOST:-0}" = 1 ] && [ -z "${ZRN_HASH_BENCH_SESSION:-}" ]; then
  # A session of its own: the raised priority ends with the script.
  ZRN_HASH_BENCH_SESSION=1 exec setsid --wait "$0" "$@"
fi
if [ "${BOOST:-0}" = 1 ]; then
  echo -20 > "/proc/$$/autogroup" || { echo "BOOST=1: cannot set the autogroup's nice" >&2; exit 1; }
fi
work=$(mktemp -d "${ZRN_BENCH_DIR:-/var/tmp}/zrn-hash-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/game

python3 - "$tree" "$tree_mib" "$files" <<'PY'
import os, random, sys
root, tree_mib, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20241213)
# Game-like spread: median about 150 KiB, a long tail of large packs (at most 64 MiB).
raw = [rng.lognormvariate(0, 1.6) for _ in range(files)]
scale = (tree_mib << 20) / sum(raw)
sizes = [min(64 << 20, max(1024, int(r * scale))) for r in raw]
for i, size in enumerate(sizes):
    path = f"{root}/Data/d{i % 20:02d}/asset{i:04d}.bin"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        left = size
        while left > 0:
            n = min(1 << 20, left)
            f.write(os.urandom(n))  # incompressible, like packed game data
            left -= n
PY
find "$tree" -type f -print0 | sort -z > "$work/list0"
bytes=$(find "$tree" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
count=$(tr -cd '\0' < "$work/list0" | wc -c)
xargs -0 -a "$work/list0" md5sum | sort -k2 > "$work/reference"
sync

can_drop=0
if [ -w /proc/sys/vm/drop_caches ]; then can_drop=1; fi
tools=("zrn-hashbench state|$bin/zrn-hashbench state $tree $work/launcher"
       "zrn-hashbench serial|$bin/zrn-hashbench serial $tree"
       "md5sum|xargs -0 -a $work/list0 md5sum"
       "xargs -P2 md5sum|xargs -0 -a $work/list0 -P2 -n50 md5sum")
: > "$work/raw"
for cache in $caches; do
  if [ "$cache" = cold ] && [ "$can_drop" = 0 ]; then
    echo "cold: /proc/sys/vm/drop_caches not writable, skipped" >&2
    continue
  fi
  if [ "$cache" = warm ]; then cat "$tree"/Data/*/* > /dev/null; fi
  for round in $(seq "$rounds"); do
    for entry in "${tools[@]}"; do
      name=${entry%%|*}
      if [ "$cache" = cold ]; then sync; echo 3 > /proc/sys/vm/drop_caches; fi
      rm -rf "$work/launcher"
      load=$(cut -d' ' -f1 /proc/loadavg)
      # shellcheck disable=SC2086  # the command line is split on purpose
      /usr/bin/time -f "%e %U %S %M" -o "$work/time" ${entry#*|} > "$work/out" 2> "$work/err" \
        || { cat "$work/err" >&2; exit 1; }
      if ! sort -k2 "$work/out" | cmp -s - "$work/reference"; then
        echo "DIGESTS DIFFER: $name ($cache, round $round)" >&2
        exit 1
      fi
      grep -h "progress" "$work/err" >&2 || true
      printf '%s\t%s\t%s\t%s\n' "$cache" "$name" "$(cat "$work/time")" "$load" >> "$work/raw"
    done
  done
done
echo "tree: $count files, $bytes bytes; every tool's digests agree with md5sum's"
python3 - "$work/raw" "$bytes" <<'PY'
import statistics, sys
rows, order = {}, []
for line in open(sys.argv[1]):
    cache, name, times, load = line.rstrip("\n").split("\t")
    key = (cache, name)
    if key not in rows:
        rows[key] = []
        order.append(key)
    rows[key].append((times.split(), float(load)))
size = int(sys.argv[2])
print("| cache | tool | runs | wall s (median) | each run | MB/s | x md5sum | CPU s (median) | peak RSS MiB | load avg at start |")
print("|---|---|---|---|---|---|---|---|---|---|")
for cache, name in order:
    runs = rows[(cache, name)]
    wall = statistics.median(float(t[0]) for t, _ in runs)
    base = statistics.median(float(t[0]) for t, _ in rows[(cache, "md5sum")])
    cpu = statistics.median(float(t[1]) + float(t[2]) for t, _ in runs)
    rss = max(int(t[3]) for t, _ in runs) / 1024
    each = " / ".join(t[0] for t, _ in runs)
    loads = " / ".join(f"{l:.1f}" for _, l in runs)
    print(f"| {cache} | {name} | {len(runs)} | {wall:.2f} | {each} | {size / 1e6 / wall:.0f} | {base / wall:.2f} | {cpu:.2f} | {rss:.0f} | {loads} |")
PY
