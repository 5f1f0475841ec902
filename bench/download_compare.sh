#!/bin/bash
# Downloads the same files from the same local nginx (TLS, HTTP/2, loopback)
# with the launcher's transfer engine (zrn-dlbench: segmented DownloadFile
# with MD5 verification, worker tick, no speed cap), curl and aria2c, rounds
# interleaved so they share the machine's noise. Every download is checked
# with md5sum -c afterwards (not timed). Prints one markdown row per tool and
# data set: median wall seconds, MB/s, median CPU seconds (user + sys), CPU
# seconds per GiB and peak memory (/usr/bin/time -v "Maximum resident").
#
#   bench/download_compare.sh <folder with zrn-dlbench> [rounds, default 3]
#
# Environment: SETS (default "big tree small"): big = one 1 GiB file;
# tree = 2000 files of about 1 GiB in all (seeded log-normal sizes, 1 KiB to
# 64 MiB); small = 2000 x 64 KiB; huge = one sparse file of 2 GiB + 4 KiB
# (not in the default sets: sizes past 32 bits end to end). BIG_MIB and
# TREE_MIB shrink the first two.
# ZRN_BENCH_DIR: parent of the work folder (default /var/tmp, a real disk so
# fdatasync means something). Raw rows stay in <work>/raw.tsv when KEEP=1.
# BASELINE: a folder with another zrn-dlbench (an older build), run in the
# same rounds as "zrn-dlbench (baseline)" so before and after share the
# machine's load. TOOLS: an extended regular expression; only the rows whose
# name matches run (for example TOOLS='zrn|curl' leaves out aria2c and dd).
set -euo pipefail
bin=$(cd "$1" && pwd)
rounds=${2:-3}
baseline=""
if [ -n "${BASELINE:-}" ]; then baseline=$(cd "$BASELINE" && pwd); fi
tools=${TOOLS:-.}
sets=${SETS:-big tree small}
big_mib=${BIG_MIB:-1024}
tree_mib=${TREE_MIB:-1024}
work=$(mktemp -d "${ZRN_BENCH_DIR:-/var/tmp}/zrn-dl-bench-XXXXXX")
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2> /dev/null || true; wait "$nginx_pid" 2> /dev/null || true; fi
  if [ "${KEEP:-0}" = 1 ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
srv=$work/server
out=$work/out
mkdir -p "$srv" "$work/nginx/tmp" "$out"

# ---------------------------------------------------------------- data
python3 - "$srv" "$sets" "$big_mib" "$tree_mib" <<'PY'
import os, random, sys
root, sets, big_mib, tree_mib = sys.argv[1], sys.argv[2].split(), int(sys.argv[3]), int(sys.argv[4])
chunk = 1 << 20
def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        left = size
        while left > 0:
            n = min(chunk, left)
            f.write(os.urandom(n))   # incompressible, like packed game data
            left -= n
rng = random.Random(20241213)
if "big" in sets:
    write(f"{root}/big/large.pak", big_mib << 20)
if "tree" in sets:
    # Game-like spread: median about 150 KiB, a long tail of large packs.
    raw = [rng.lognormvariate(0, 1.6) for _ in range(2000)]
    scale = (tree_mib << 20) / sum(raw)
    sizes = [min(64 << 20, max(1024, int(r * scale))) for r in raw]
    for i, size in enumerate(sizes):
        write(f"{root}/tree/d{i % 20:02d}/asset{i:04d}.bin", size)
if "small" in sets:
    for i in range(2000):
        write(f"{root}/small/d{i % 20:02d}/f{i:04d}.bin", 64 << 10)
if "huge" in sets:
    # Sparse on the server: quick to make, its bytes still travel and are checked.
    os.makedirs(f"{root}/huge", exist_ok=True)
    with open(f"{root}/huge/archive.pak", "wb") as f:
        f.write(os.urandom(chunk))
        f.truncate((2 << 30) + 4096)
PY

# "<md5> <size> <path>" lists for zrn-dlbench, md5sum lists for the checks.
for set in $sets; do
  (cd "$srv" && find "$set" -type f | sort | xargs md5sum) > "$work/$set.md5"
  while read -r digest path; do
    echo "$digest $(stat -c %s "$srv/$path") $path"
  done < "$work/$set.md5" > "$work/$set.list"
done

# ---------------------------------------------------------------- server
# shellcheck source=bench/bench_nginx.sh
source "$(dirname "$0")/bench_nginx.sh"
start_bench_nginx "$work/nginx" "$srv"
# ---------------------------------------------------------------- tools
# Inputs for the tree-like sets: curl config and aria2c input files.
for set in $sets; do
  while read -r _ _ path; do
    printf 'url = "%s%s"\noutput = "%s/%s"\n' "$base" "$path" "$out" "$path"
  done < "$work/$set.list" > "$work/$set.curl"
  while read -r _ _ path; do
    printf '%s%s\n  dir=%s\n  out=%s\n' "$base" "$path" "$out" "$path"
  done < "$work/$set.list" > "$work/$set.aria2"
done

# curl does not check what it fetched nor make it durable: these pairs do
# what the engine does, one step after the other.
for set in $sets; do
  if [ "$set" = big ]; then
    path=$(awk '{print $3}' "$work/big.list")
    fetch="curl -sS --fail --http2 --cacert $ca --create-dirs -o $out/$path $base$path"
  else
    fetch="curl -sS --fail --http2 --cacert $ca --create-dirs --parallel --parallel-max 5 -K $work/$set.curl"
  fi
  printf 'set -e\n%s\ncd %s && md5sum --quiet -c %s\n' "$fetch" "$out" "$work/$set.md5" > "$work/$set.curl-md5"
  printf '%s\nsync -f %s\n' "$(cat "$work/$set.curl-md5")" "$out" > "$work/$set.curl-md5-sync"
done

# The commands of one set, one "name|command" line each ($out, $ca, $base,
# $work, $bin expanded when run).
commands() {
  local set=$1
  echo "zrn-dlbench|$bin/zrn-dlbench get --base $base --ca $ca --list $work/$set.list --out $out"
  echo "zrn-dlbench --skip-fdatasync|$bin/zrn-dlbench get --base $base --ca $ca --list $work/$set.list --out $out --skip-fdatasync"
  if [ -n "${BASELINE:-}" ]; then
    echo "zrn-dlbench (baseline)|$baseline/zrn-dlbench get --base $base --ca $ca --list $work/$set.list --out $out"
  fi
  if [ "$set" = big ]; then
    # Diagnostic: the worker pumping without the tick's 2 ms pause.
    echo "zrn-dlbench --tick-us 0|$bin/zrn-dlbench get --base $base --ca $ca --list $work/$set.list --out $out --tick-us 0"
    local path; path=$(awk '{print $3}' "$work/big.list")
    echo "curl --http2 (one stream)|curl -sS --fail --http2 --cacert $ca --create-dirs -o $out/$path $base$path"
    echo "aria2c -x5 -s5 -k32M|aria2c -q -x5 -s5 -k32M --ca-certificate=$ca --allow-overwrite=true --auto-file-renaming=false -d $out -o $path $base$path"
    echo "dd to page cache (baseline)|dd if=$srv/$path of=$out/copy bs=1M status=none"
  else
    echo "curl --parallel --parallel-max 5|curl -sS --fail --http2 --cacert $ca --create-dirs --parallel --parallel-max 5 -K $work/$set.curl"
    echo "aria2c -j5 -x5 -s5 -k32M|aria2c -q -j5 -x5 -s5 -k32M --ca-certificate=$ca --allow-overwrite=true --auto-file-renaming=false -i $work/$set.aria2"
  fi
  echo "curl, then md5sum -c|bash $work/$set.curl-md5"
  echo "curl, then md5sum -c, then sync|bash $work/$set.curl-md5-sync"
}

raw=$work/raw.tsv
: > "$raw"
for round in $(seq "$rounds"); do
  for set in $sets; do
    bytes=$(awk '{s += $2} END {printf "%.0f\n", s}' "$work/$set.list")
    while IFS='|' read -r name command; do
      [[ $name =~ $tools ]] || continue
      rm -rf "$out"; mkdir -p "$out"; sync
      # shellcheck disable=SC2086  # the command line is split on purpose
      if ! /usr/bin/time -v -o "$work/time" $command > "$work/stdout" 2> "$work/stderr"; then
        echo "round $round $set $name FAILED:" >&2; cat "$work/stderr" >&2
        printf '%s\t%s\t%s\tFAILED\n' "$set" "$name" "$round" >> "$raw"
        continue
      fi
      if [[ $name == dd* ]]; then
        cmp -s "$srv/big/large.pak" "$out/copy" || echo "dd copy differs" >&2
      elif ! (cd "$out" && md5sum --quiet -c "$work/$set.md5" > "$work/check" 2>&1); then
        echo "round $round $set $name: WRONG OUTPUT" >&2; head "$work/check" >&2
        printf '%s\t%s\t%s\tWRONG\n' "$set" "$name" "$round" >> "$raw"
        continue
      fi
      wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time")
      user=$(awk -F': ' '/User time/ {print $2}' "$work/time")
      sys=$(awk -F': ' '/System time/ {print $2}' "$work/time")
      rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time")
      extra=$(grep -o 'fdatasync_calls [0-9]* fdatasync_seconds [0-9.]*' "$work/stdout" || true)
      cat "$work/stdout" >> "$work/engine.log"
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$set" "$name" "$round" "$wall" "$user" "$sys" "$rss" "$bytes" \
        "$extra" >> "$raw"
    done < <(commands "$set")
  done
done
rm -rf "$out"

python3 - "$raw" <<'PY'
import statistics, sys
rows = {}
order = []
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    key = (f[0], f[1])
    if key not in rows:
        rows[key] = []
        order.append(key)
    rows[key].append(f)
print("| set | tool | runs | wall s (median) | MB/s | CPU s (median) | CPU s per GiB | peak RSS MiB | fdatasync calls / s |")
print("|---|---|---|---|---|---|---|---|---|")
for key in order:
    good = [f for f in rows[key] if len(f) > 4 and f[3] not in ("FAILED", "WRONG")]
    bad = len(rows[key]) - len(good)
    if not good:
        print(f"| {key[0]} | {key[1]} | 0 ({bad} failed) | | | | | | |")
        continue
    wall = statistics.median(float(f[3]) for f in good)
    cpu = statistics.median(float(f[4]) + float(f[5]) for f in good)
    rss = max(int(f[6]) for f in good) / 1024
    size = int(good[0][7])
    sync = ""
    if good[0][8]:
        calls = statistics.median(int(f[8].split()[1]) for f in good)
        secs = statistics.median(float(f[8].split()[3]) for f in good)
        sync = f"{calls:.0f} / {secs:.2f}"
    runs = f"{len(good)}" + (f" ({bad} failed)" if bad else "")
    print(f"| {key[0]} | {key[1]} | {runs} | {wall:.2f} | {size / 1e6 / wall:.0f} | {cpu:.2f} | "
          f"{cpu / (size / 2**30):.2f} | {rss:.0f} | {sync} |")
PY
