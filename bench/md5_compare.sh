#!/bin/bash
# MD5 of one large file: the launcher's FileMd5 (zrn-dlbench md5) against
# md5sum and openssl dgst -md5, warm page cache, rounds interleaved. Prints
# one markdown row per tool: median wall seconds, MB/s, median CPU seconds
# and peak memory; the digests must agree.
#   bench/md5_compare.sh <folder with zrn-dlbench> [MiB, default 1024] [rounds, default 5]
# ZRN_BENCH_DIR: parent of the work folder (default /var/tmp).
set -euo pipefail
bin=$(cd "$1" && pwd)
mib=${2:-1024}
rounds=${3:-5}
work=$(mktemp -d "${ZRN_BENCH_DIR:-/var/tmp}/zrn-md5-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "$((mib << 20))" /dev/urandom > "$work/data"
cat "$work/data" > /dev/null  # into the page cache: every tool reads it from there

tools=("zrn-dlbench md5 (FileMd5)|$bin/zrn-dlbench md5 $work/data"
       "md5sum|md5sum $work/data"
       "openssl dgst -md5|openssl dgst -md5 -r $work/data")
: > "$work/raw"
for round in $(seq "$rounds"); do
  for entry in "${tools[@]}"; do
    name=${entry%%|*}
    # shellcheck disable=SC2086  # the command line is split on purpose
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" ${entry#*|} > "$work/out"
    digest=$(awk '{print $1}' "$work/out")
    printf '%s\t%s\t%s\n' "$name" "$(cat "$work/time")" "$digest" >> "$work/raw"
  done
done
python3 - "$work/raw" "$((mib << 20))" <<'PY'
import statistics, sys
rows, order = {}, []
for line in open(sys.argv[1]):
    name, times, digest = line.rstrip("\n").split("\t")
    if name not in rows:
        rows[name] = []
        order.append(name)
    rows[name].append((times.split(), digest))
digests = {d for r in rows.values() for _, d in r}
size = int(sys.argv[2])
print("| tool | runs | wall s (median) | MB/s | CPU s (median) | peak RSS MiB |")
print("|---|---|---|---|---|---|")
for name in order:
    wall = statistics.median(float(t[0]) for t, _ in rows[name])
    cpu = statistics.median(float(t[1]) + float(t[2]) for t, _ in rows[name])
    rss = max(int(t[3]) for t, _ in rows[name]) / 1024
    print(f"| {name} | {len(rows[name])} | {wall:.2f} | {size / 1e6 / wall:.0f} | {cpu:.2f} | {rss:.0f} |")
print("digests agree" if len(digests) == 1 else f"DIGESTS DIFFER: {sorted(digests)}")
PY
