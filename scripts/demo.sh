#!/usr/bin/env bash
# Runs the launcher against a local demo publisher: installs what is missing,
# builds a release build in build-demo/, lays out a launcher folder with
# `cmake --install`, makes the demo game (about 300 MB, three releases) and a
# newer launcher build, publishes and serves them over HTTPS on loopback, and
# starts launcher.exe pointed at them. With DISPLAY set the launcher opens on
# that display and the demo ends when it exits (or on Ctrl-C); without one it
# runs under Xvfb and plays the player with zrn-demo-drive (X clicks) and
# zrn-winmsg (messages): it installs the game 1_0_0, updates it to 1_0_1,
# pre-downloads 1_0_2, starts the game and leaves through the tray's exit,
# writing a screenshot of each stage into build-demo/demo/screenshots/.
# Servers stop when the launcher exits. Safe to run again.
#
# Environment: ZRN_DEMO_PORT (47443), ZRN_DEMO_SIZE (300M), ZRN_DEMO_FILES (300),
# ZRN_DEMO_TIMEOUT (seconds each headless wait may take, 300), ZRN_DEMO_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZRN_DEMO_BUILD_DIR:-$root/build-demo}"
port="${ZRN_DEMO_PORT:-47443}"
size="${ZRN_DEMO_SIZE:-300M}"
files="${ZRN_DEMO_FILES:-300}"
timeout="${ZRN_DEMO_TIMEOUT:-300}"
demo="$build/demo"
launcher="$demo/launcher"
server="$demo/server"
publisher="$root/tools/demo/demo_publisher.sh"
shots="$demo/screenshots"

say() { echo "demo: $*"; }
die() { echo "demo: $*" >&2; exit 1; }

# --- install and build -------------------------------------------------------
bash "$root/scripts/setup.sh"

configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRN_BUILD_TESTS=OFF -DZRN_BUILD_BENCH=OFF
           "-DZRN_ATTRIBUTION_URL=https://127.0.0.1:$port/v1/adjust")
# The install rules come from cmake/ZrnPackaging.cmake; included here until the root does.
grep -q "ZrnPackaging" "$root/CMakeLists.txt" || configure+=("-DCMAKE_PROJECT_INCLUDE=$root/cmake/ZrnPackaging.cmake")
say "building into $build"
mkdir -p "$build"
cmake "${configure[@]}" >"$build/demo-configure.log" 2>&1 || die "cmake failed; see $build/demo-configure.log"
# What the demo runs.
targets=(launcher zrn-publish zrn-demo-data zrn-fake-game zrn-winmsg zrn-demo-drive)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >"$build/demo-build.log" 2>&1 ||
  { tail -n 30 "$build/demo-build.log"; die "build failed; see $build/demo-build.log"; }
rm -rf "$demo/install"
cmake --install "$build" --prefix "$demo/install" >/dev/null

# The game program of the demo release.
game_exe=(--game-exe "$build/bin/zrn-fake-game")

# --- publish and serve -------------------------------------------------------
"$publisher" make --dir "$demo" --bin "$build/bin" --launcher-files "$demo/install" \
  --size "$size" --files "$files" --port "$port" "${game_exe[@]}"

launcher_pid="" xvfb_pid=""
stop_pid() {  # pid, seconds: TERM, then KILL after the wait
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < $2 * 10; i++)); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}
cleanup() {
  [[ -n "$launcher_pid" ]] && stop_pid "$launcher_pid" 20
  # The game the headless run started ends with the demo.
  if declare -F close_game >/dev/null; then close_game; fi
  [[ -n "$xvfb_pid" ]] && stop_pid "$xvfb_pid" 5
  "$publisher" stop --dir "$demo" || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A launcher left running by an interrupted earlier demo holds its lock.
if old=$(cat "$demo/launcher.pid" 2>/dev/null) && [[ "$(readlink "/proc/$old/exe" 2>/dev/null)" == "$launcher/"* ]]; then
  say "stopping the launcher of an earlier demo ($old)"
  stop_pid "$old" 20
fi

"$publisher" start --dir "$demo"
"$publisher" launcher-folder --dir "$demo" --out "$launcher"

# --- the launcher ------------------------------------------------------------
# The launcher's own user folders (fonts, autostart entry, locks) stay inside the demo.
export XDG_DATA_HOME="$demo/user/data" XDG_CONFIG_HOME="$demo/user/config" XDG_CACHE_HOME="$demo/user/cache"
export XDG_STATE_HOME="$demo/user/state" ZRN_RUNTIME_DIR="$demo/user/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
rm -rf "$ZRN_RUNTIME_DIR"

headless=0
if [[ -z "${DISPLAY:-}" ]]; then
  headless=1
  rm -f "$demo/xvfb.display"
  Xvfb -displayfd 9 -screen 0 1600x900x24 -nolisten tcp 9>"$demo/xvfb.display" >"$demo/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do [[ -s "$demo/xvfb.display" ]] && break; sleep 0.1; done
  [[ -s "$demo/xvfb.display" ]] || die "Xvfb did not start; see $demo/xvfb.log"
  export DISPLAY=":$(head -n 1 "$demo/xvfb.display")"
  say "no display: running the launcher under Xvfb on $DISPLAY"
  # The headless run installs the oldest release so that an update can follow.
  "$publisher" gate --dir "$demo" --game 1_0_0 --next -
  rm -rf "$shots"
  mkdir -p "$shots"
fi

# Lines already in the server logs come from earlier demos.
log_lines() { if [[ -f "$1" ]]; then wc -l <"$1"; else echo 0; fi; }
access_seen=$(log_lines "$server/access.log") collector_seen=$(log_lines "$server/collector.log")
attribution_seen=$(log_lines "$server/attribution.log") milestones=""
# Prints what happened since the last call: requests to the servers, records
# received by the collector and the attribution service, and the launcher's files.
report_progress() {
  local lines
  lines=$(tail -n +"$((access_seen + 1))" "$server/access.log" 2>/dev/null || true)
  if [[ -n "$lines" ]]; then
    access_seen=$((access_seen + $(printf '%s\n' "$lines" | wc -l)))
    printf '%s\n' "$lines" | awk '{ printf "demo:   server  %s %s %s %s\n", $4, $5, $3, (($6 == "\"\"" || $6 == "\"-\"") ? "" : "range " $6) }'
  fi
  lines=$(tail -n +"$((collector_seen + 1))" "$server/collector.log" 2>/dev/null || true)
  if [[ -n "$lines" ]]; then
    collector_seen=$((collector_seen + $(printf '%s\n' "$lines" | wc -l)))
    printf '%s\n' "$lines" | grep -o 'log_type\\":\\"[a-z]*' | sed 's/.*"/demo:   collector record /' || true
  fi
  lines=$(tail -n +"$((attribution_seen + 1))" "$server/attribution.log" 2>/dev/null || true)
  if [[ -n "$lines" ]]; then
    attribution_seen=$((attribution_seen + $(printf '%s\n' "$lines" | wc -l)))
    printf '%s\n' "$lines" | grep -o 'event_name=[A-Za-z_]*' | sed 's/^/demo:   attribution /' || true
  fi
  milestone "$launcher/update/launcher.exe" "newer launcher downloaded into update/"
  milestone "$launcher/update/cef_update.txt" "browser runtime update waiting"
  milestone "$launcher/launcher_temp.exe" "launcher replacing itself (launcher_temp.exe)"
  milestone "$launcher/Zerathyn Game/version_map.txt" "game installed"
  milestone "$launcher/update/predownload" "pre-download started"
  if [[ -s "$launcher/save/dltrace.log" && "$milestones" != *dltrace* ]]; then
    milestones+=" dltrace"
    say "transfer trace, first lines (save/dltrace.log):"
    sed 's/^/demo:   /' "$launcher/save/dltrace.log" | head -n 20
  fi
}
milestone() {
  [[ -e "$1" && "$milestones" != *"[$2]"* ]] || return 0
  milestones+=" [$2]"
  say "$2"
}

new_launcher_md5=$(md5sum "$demo/launcher-files/1.0.1/launcher.exe" | cut -d' ' -f1)
self_updated() { [[ "$(md5sum "$launcher/launcher.exe" | cut -d' ' -f1)" == "$new_launcher_md5" ]]; }
launcher_done() {  # the launcher check has applied the newer build (it waits in update/)
  [[ -f "$launcher/update/launcher.exe" && ! -f "$launcher/tmp_launcher_version_map.txt" ]] &&
    [[ "$(md5sum "$launcher/update/launcher.exe" | cut -d' ' -f1)" == "$new_launcher_md5" ]]
}

say "starting $launcher/launcher.exe"
"$launcher/launcher.exe" >"$demo/launcher.log" 2>&1 &
launcher_pid=$!
echo "$launcher_pid" >"$demo/launcher.pid"

status=0
if [[ $headless -eq 0 ]]; then
  say "the launcher runs on $DISPLAY; close it (or press Ctrl-C) to end the demo"
  while kill -0 "$launcher_pid" 2>/dev/null; do report_progress; sleep 1; done
else
  source "$root/tools/demo/demo_headless.sh"
  play_headless
fi
wait "$launcher_pid" 2>/dev/null && exit_code=0 || exit_code=$?
launcher_pid=""
[[ $exit_code -eq 0 || $exit_code -eq 143 ]] || { say "launcher.exe ended with status $exit_code; see $demo/launcher.log"; status=1; }

# The replace run finishes the self-update a few seconds after the launcher exits.
if [[ -f "$launcher/update/launcher.exe" || -f "$launcher/launcher_temp.exe" ]]; then
  for ((i = 0; i < 300; i++)); do
    self_updated && [[ ! -e "$launcher/launcher_temp.exe" ]] && break
    sleep 0.1
  done
fi
report_progress
if self_updated; then say "launcher.exe is now the newer build 1.0.1"; fi
say "launcher folder: $launcher (log $demo/launcher.log)"
say "server logs: $server/access.log, collector.log, attribution.log"
[[ $headless -eq 0 ]] || say "screenshots of each stage: $shots"
exit $status
