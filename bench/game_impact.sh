#!/bin/bash
# What a download costs a running game. A game stand-in (zrn-game-standin: 60
# frames per second, a fixed amount of CPU work and a 64 KiB uncached read per
# frame, holding the game's instance lock) runs alone, then while the
# launcher's engine (zrn-dlbench get, the engine as the launcher runs it)
# downloads a game-like tree from a local nginx over and over, and, for
# reference, while curl --parallel does. The local nginx stands in for a
# remote server and runs at idle CPU and I/O priority, so the figures show
# the launcher's own cost. Prints one markdown row per case: the stand-in's
# median and 99th-percentile frame times (medians over the rounds) and how
# much the engine downloaded meanwhile.
#
#   bench/game_impact.sh <folder with zrn-dlbench and zrn-game-standin> [rounds, default 3]
#
# Environment: WORK_MS (default 8) CPU work per frame and thread; THREADS
# (default 1; 2 keeps both cores busy); FRAMES (default 900); TREE_MIB
# (default 1024); CAP (default 4096 KB/s, the launcher's default cap);
# ZRN_BENCH_DIR: parent of the work folder (default /var/tmp). BOOST=1 gives
# this script's scheduler autogroup nice -20 (root): on a machine shared with
# other sessions' builds, the stand-in, the engine and nginx then compete
# mostly with each other, as on an otherwise idle machine.
set -euo pipefail
if [ "${BOOST:-0}" = 1 ] && [ -z "${ZRN_GAME_BENCH_SESSION:-}" ]; then
  # A session of its own: the raised priority ends with the script.
  ZRN_GAME_BENCH_SESSION=1 exec setsid --wait "$0" "$@"
fi
if [ "${BOOST:-0}" = 1 ]; then
  echo -20 > "/proc/$$/autogroup" || { echo "BOOST=1: cannot set the autogroup's nice" >&2; exit 1; }
fi
bin=$(cd "$1" && pwd)
rounds=${2:-3}
work_ms=${WORK_MS:-8}
threads=${THREADS:-1}
frames=${FRAMES:-900}
tree_mib=${TREE_MIB:-1024}
cap=${CAP:-4096}
work=$(mktemp -d "${ZRN_BENCH_DIR:-/var/tmp}/zrn-game-impact-XXXXXX")
nginx_pid=""
loop_pid=""
stop_loop() {
  if [ -n "$loop_pid" ]; then kill -- -"$loop_pid" 2> /dev/null || true; wait "$loop_pid" 2> /dev/null || true; fi
  loop_pid=""
}
cleanup() {
  stop_loop
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2> /dev/null || true; wait "$nginx_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
srv=$work/server
mkdir -p "$srv" "$work/run"
chmod 700 "$work/run"
export ZRN_RUNTIME_DIR=$work/run  # the stand-in's instance lock and the engine's look at it

# ---------------------------------------------------------------- data
python3 - "$srv" "$tree_mib" <<'PY'
import os, random, sys
root, tree_mib = sys.argv[1], int(sys.argv[2])
rng = random.Random(20241213)
# Game-like spread: median about 150 KiB, a long tail of large packs.
raw = [rng.lognormvariate(0, 1.6) for _ in range(2000)]
scale = (tree_mib << 20) / sum(raw)
for i, r in enumerate(raw):
    size = min(64 << 20, max(1024, int(r * scale)))
    path = f"{root}/tree/d{i % 20:02d}/asset{i:04d}.bin"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(os.urandom(size))
PY
(cd "$srv" && find tree -type f | sort | xargs md5sum) | while read -r digest path; do
  echo "$digest $(stat -c %s "$srv/$path") $path"
done > "$work/tree.list"
# The stand-in's game data: read 64 KiB per frame, never from the page cache.
head -c $((256 << 20)) /dev/urandom > "$work/game.pak"

# ---------------------------------------------------------------- server
# The server is not the launcher's cost: it yields to everything.
# shellcheck source=bench/bench_nginx.sh
source "$(dirname "$0")/bench_nginx.sh"
start_bench_nginx "$work/nginx" "$srv" chrt --idle 0 ionice -c 3
while read -r _ _ path; do
  printf 'url = "%s%s"\noutput = "%s/curl/%s"\n' "$base" "$path" "$work" "$path"
done < "$work/tree.list" > "$work/tree.curl"

units=$("$bin/zrn-game-standin" calibrate "$work_ms")

# ---------------------------------------------------------------- cases
# "name|download command run over and over while the stand-in plays" (empty: alone).
cases() {
  echo "alone|"
  local get="$bin/zrn-dlbench get --base $base --ca $ca --list $work/tree.list --out $work/out --timeout 3600"
  echo "engine, in the background, no cap|$get --playing background"
  echo "engine, in the background, cap $cap KB/s|$get --playing background --cap $cap"
  echo "engine, full speed, no cap|$get --playing fullSpeed"
  echo "curl --parallel --parallel-max 5|curl -sS --fail --http2 --cacert $ca --create-dirs --parallel --parallel-max 5 -K $work/tree.curl"
}

raw=$work/raw.tsv
: > "$raw"
for round in $(seq "$rounds"); do
  while IFS='|' read -r name command; do
    rm -rf "$work/out" "$work/curl"
    : > "$work/loop.log"
    if [ -n "$command" ]; then
      # A process group of its own (to be stopped as one), in this session
      # (so in the same scheduler autogroup as the stand-in).
      set -m
      bash -c "while :; do rm -rf $work/out $work/curl; $command >> $work/loop.log 2>&1 && echo tree-done >> $work/loop.log; done" &
      loop_pid=$!
      set +m
      sleep 2  # the download is under way before the first frame
    fi
    line=$("$bin/zrn-game-standin" run --units "$units" --frames "$frames" --threads "$threads" --read "$work/game.pak")
    stop_loop
    moved=$({ du -sb "$work/out" "$work/curl" 2> /dev/null || true; } | awk '{s += $1} END {print s + 0}')
    rounds_done=$(grep -c '^tree-done' "$work/loop.log" || true)
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$round" "$(echo "$line" | awk '{print $4}')" \
      "$(echo "$line" | awk '{print $6}')" "$rounds_done+$moved" >> "$raw"
    echo "round $round, $name: $line (whole trees $rounds_done, then $moved bytes)" >&2
  done < <(cases)
done

python3 - "$raw" <<'PY'
import statistics, sys
rows, order = {}, []
for line in open(sys.argv[1]):
    name, rnd, median, p99, moved = line.rstrip("\n").split("\t")
    if name not in rows:
        rows[name] = []
        order.append(name)
    rows[name].append((float(median), float(p99), moved))
alone = statistics.median(r[1] for r in rows["alone"])
print("| case | runs | frame median ms | frame p99 ms | p99 vs alone | downloaded meanwhile (whole trees+bytes) |")
print("|---|---|---|---|---|---|")
for name in order:
    r = rows[name]
    median = statistics.median(x[0] for x in r)
    p99 = statistics.median(x[1] for x in r)
    print(f"| {name} | {len(r)} | {median:.2f} | {p99:.2f} | {100 * (p99 / alone - 1):+.1f} % | "
          f"{' / '.join(x[2] for x in r)} |")
PY
