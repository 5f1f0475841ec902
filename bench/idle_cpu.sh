#!/usr/bin/env bash
# Idle CPU of an interactive launcher.exe (UI and worker threads running,
# nothing to do) over a measuring window, as percent of one core.
# Usage: bench/idle_cpu.sh [build folder] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-30}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

cp "$build/bin/launcher.exe" "$work/"
export HOME="$work/home" ZRN_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME"
"$work/launcher.exe" &
pid=$!
sleep 2  # let start-up work settle before measuring

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
awk -v used=$((after - before)) -v hz="$ticks" -v s="$seconds" \
  'BEGIN { printf "launcher.exe idle: %.3f %% of one core over %d s (%d ticks of CPU)\n", 100 * used / hz / s, s, used }'
