#!/bin/bash
# Whether the download speed cap holds: zrn-dlbench (the launcher's engine)
# fetches each set from a local nginx (TLS, HTTP/2, loopback) under
# --cap <KB/s>, while a sampler outside the engine adds up the sizes of the
# files on disk every 50 ms. Prints one markdown row per set: wall seconds,
# the engine's CPU seconds (user + sys), the average rate, and the lowest and
# highest rate over any 2-second window between the first and the last byte
# on disk (KB = 1024 bytes, as the cap).
#
#   bench/speed_cap.sh <folder with zrn-dlbench> [cap in KB/s, default 500]
#
# Environment: SETS (default "small big"): small = 200 files of 64 KiB;
# big = one file of 20 MiB. ZRN_BENCH_DIR: parent of the work folder
# (default /var/tmp).
set -euo pipefail
bin=$(cd "$1" && pwd)
cap=${2:-500}
sets=${SETS:-small big}
work=$(mktemp -d "${ZRN_BENCH_DIR:-/var/tmp}/zrn-speed-cap-XXXXXX")
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2> /dev/null || true; wait "$nginx_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
srv=$work/server
mkdir -p "$srv"

python3 - "$srv" "$sets" <<'PY'
import os, sys
root, sets = sys.argv[1], sys.argv[2].split()
def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(os.urandom(size))
if "small" in sets:
    for i in range(200):
        write(f"{root}/small/d{i % 10}/f{i:03d}.bin", 64 << 10)
if "big" in sets:
    write(f"{root}/big/large.pak", 20 << 20)
PY
for set in $sets; do
  (cd "$srv" && find "$set" -type f | sort | xargs md5sum) | while read -r digest path; do
    echo "$digest $(stat -c %s "$srv/$path") $path"
  done > "$work/$set.list"
done

# shellcheck source=bench/bench_nginx.sh
source "$(dirname "$0")/bench_nginx.sh"
start_bench_nginx "$work/nginx" "$srv"

# Sums the sizes of the files below a folder (resume files left out) every
# 50 ms until the given process ends; prints "seconds bytes" lines.
sample() {
  python3 - "$1" "$2" <<'PY'
import os, sys, time
folder, pid = sys.argv[1], int(sys.argv[2])
start = time.monotonic()
def alive():
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
while True:
    running = alive()
    total = 0
    for top, _, names in os.walk(folder):
        for name in names:
            if not name.endswith(".cfg"):
                try:
                    total += os.stat(os.path.join(top, name)).st_size
                except FileNotFoundError:
                    pass
    print(f"{time.monotonic() - start:.3f} {total}", flush=True)
    if not running:
        break
    time.sleep(0.05)
PY
}

# Lowest and highest 2-second window between the first and the last byte.
windows() {
  python3 - "$1" <<'PY'
import bisect, sys
samples = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
total = samples[-1][1]
first = next(t for t, b in samples if b > 0)
last = next(t for t, b in samples if b >= total)
times = [t for t, _ in samples]
rates = []
for t, b in samples:
    if t < first or t + 2.0 > last:
        continue
    j = bisect.bisect_left(times, t + 2.0)
    rates.append((samples[j][1] - b) / (samples[j][0] - t) / 1024)
if rates:
    print(f"{min(rates):.0f} | {max(rates):.0f}")
else:
    print("- | -")
PY
}

echo "| set | cap KB/s | wall s | CPU s | average KB/s | lowest 2-s window KB/s | highest 2-s window KB/s |"
echo "|---|---|---|---|---|---|---|"
for set in $sets; do
  out=$work/out-$set
  mkdir -p "$out"
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/$set.time" \
    "$bin/zrn-dlbench" get --base "$base" --ca "$ca" --list "$work/$set.list" --out "$out" --cap "$cap" \
    --timeout 900 > "$work/$set.result" &
  get_pid=$!
  sample "$out" "$get_pid" > "$work/$set.samples"
  wait "$get_pid"
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  (cd "$out" && md5sum --quiet -c <(awk '{print $1 "  " $3}' "$work/$set.list"))
  bytes=$(awk '{s += $2} END {print s}' "$work/$set.list")
  average=$(echo "$bytes / 1024 / $wall" | bc)
  cpu=$(awk '{print $1 + $2}' "$work/$set.time")
  printf '| %s | %s | %.1f | %.2f | %s | %s |\n' "$set" "$cap" "$wall" "$cpu" "$average" \
    "$(windows "$work/$set.samples")"
done
