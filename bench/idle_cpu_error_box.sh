#!/usr/bin/env bash
# Idle CPU of launcher.exe resting in the game chain's error box while a
# telemetry post waits: the game button is clicked (a queued click post) with
# an unreachable gate, so the check ends in the error box. Percent of one core
# over a measuring window. Needs a display (run under xvfb-run) and xdotool.
# Usage: bench/idle_cpu_error_box.sh [build folder] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-30}
work=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

cp "$build/bin/launcher.exe" "$work/"
export HOME="$work/home" ZRN_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$work/save" "$work/game"
# An installed game, and a gate nobody answers.
printf '#!/bin/sh\n' >"$work/game/ZERATHYN.exe" && chmod +x "$work/game/ZERATHYN.exe"
printf '{"list": {}, "version": "1_0_0"}' >"$work/game/version_map.txt"
printf '{"gamePath": "%s"}' "$work/game" >"$work/save/EnvConfig.json"
printf '{"GateURLs": ["https://127.0.0.1:9/gate/"]}' >"$work/save/setting.json"

"$work/launcher.exe" &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
sleep 2  # start-up checks end
xdotool mousemove --window "$window" 1170 690 click 1  # btn_game
sleep 3  # the check fails and the error box opens
windows=$(xdotool search --onlyvisible --pid "$pid" | wc -l)

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
awk -v used=$((after - before)) -v hz="$ticks" -v s="$seconds" -v w="$windows" \
  'BEGIN { printf "launcher.exe in the error box (%d windows shown): %.3f %% of one core over %d s (%d ticks of CPU)\n", w, 100 * used / hz / s, s, used }'
