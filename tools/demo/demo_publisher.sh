#!/usr/bin/env bash
# The demo publisher: generates the demo game's releases and a newer launcher
# build, publishes them with zrn-publish, serves them with nginx over HTTPS on
# loopback (its own certificate authority) together with the collector, the
# attribution service and the activity page, and prepares launcher folders
# that point at it. Every release document and the gate answer are signed with
# the demo's own publisher key (keys/, made once), which its launchers know.
#
#   demo_publisher.sh make --dir DIR --bin BIN_DIR --launcher-files FOLDER
#                          [--size 300M] [--files 300] [--seed N] [--port N] [--game-exe PATH]
#   demo_publisher.sh start --dir DIR        start nginx (stops an earlier one of DIR first)
#   demo_publisher.sh stop --dir DIR         stop it
#   demo_publisher.sh gate --dir DIR --game VERSION [--next VERSION|-]
#                                            point the gate at another published game release
#   demo_publisher.sh launcher-folder --dir DIR --out FOLDER
#                                            a fresh launcher folder with "setting.json"
#
# Everything lives below DIR: data/ (generated releases), launcher-files/,
# root/ (the published root), server/ (certificates, nginx, logs), keys/ (the
# publisher key pair).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)

readonly game_versions=(1_0_0 1_0_1 1_0_2)
readonly launcher_versions=(1.0.0 1.0.1)
readonly default_current=1_0_1
readonly default_next=1_0_2
# Tokens of the demo collector address; a deployment has its own.
readonly track_token=d3m0c011ec70r70ken0000000000000a

die() { echo "demo_publisher: $*" >&2; exit 1; }
note() { echo "demo_publisher: $*"; }

dir="" bin="" launcher_files="" size=300M files=300 seed=20240501 port="" game_exe="" out="" game="" next=""

parse() {
  while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || die "$1 needs a value"
    case "$1" in
      --dir) dir=$2 ;;
      --bin) bin=$2 ;;
      --launcher-files) launcher_files=$2 ;;
      --size) size=$2 ;;
      --files) files=$2 ;;
      --seed) seed=$2 ;;
      --port) port=$2 ;;
      --game-exe) game_exe=$2 ;;
      --out) out=$2 ;;
      --game) game=$2 ;;
      --next) next=$2 ;;
      *) die "unknown option $1" ;;
    esac
    shift 2
  done
  [[ -n "$dir" ]] || die "--dir is required"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  server="$dir/server"
  root="$dir/root"
}

# Values kept between commands (port, versions): one NAME=value per line.
state_get() { sed -n "s/^$1=//p" "$dir/demo.state" 2>/dev/null | tail -n 1; }
state_set() {
  touch "$dir/demo.state"
  grep -v "^$1=" "$dir/demo.state" >"$dir/demo.state.tmp" || true
  echo "$1=$2" >>"$dir/demo.state.tmp"
  mv "$dir/demo.state.tmp" "$dir/demo.state"
}

base_url() { echo "https://127.0.0.1:$(state_get port)/"; }

file_md5() { md5sum "$1" | cut -d' ' -f1; }

# A certificate authority of the demo and a server certificate for 127.0.0.1
# and localhost signed by it; remade when missing or about to expire.
make_certificates() {
  mkdir -p "$server"
  if [[ -f "$server/server.pem" && -f "$server/ca.pem" ]] &&
     openssl x509 -checkend 86400 -noout -in "$server/server.pem" >/dev/null 2>&1 &&
     openssl x509 -checkend 86400 -noout -in "$server/ca.pem" >/dev/null 2>&1; then
    return
  fi
  note "making the demo certificate authority and server certificate"
  local log="$server/openssl.log"
  (
    umask 077
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
      -keyout "$server/ca.key" -out "$server/ca.pem" -days 30 -subj "/CN=Zerathyn Demo Authority" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
    printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
      "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1,DNS:localhost" >"$server/server.ext"
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
      -keyout "$server/server.key" -out "$server/server.csr" -subj "/CN=127.0.0.1"
    openssl x509 -req -in "$server/server.csr" -CA "$server/ca.pem" -CAkey "$server/ca.key" \
      -CAcreateserial -out "$server/server.pem" -days 29 -extfile "$server/server.ext"
  ) >"$log" 2>&1 || die "openssl failed; see $log"
  chmod 0644 "$server/ca.pem"
}

# The game releases, regenerated only when what they depend on changed.
make_game_data() {
  local stamp="seed=$seed size=$size files=$files tool=$(file_md5 "$bin/zrn-demo-data")"
  [[ -n "$game_exe" ]] && stamp+=" game=$(file_md5 "$game_exe")"
  if [[ "$(cat "$dir/data/stamp" 2>/dev/null)" == "$stamp" ]]; then
    note "game data up to date"
    return
  fi
  rm -rf "$dir/data"
  local step=0 version
  for version in "${game_versions[@]}"; do
    local args=(--out "$dir/data/game/$version" --step "$step" --seed "$seed" --size "$size" --files "$files")
    [[ -n "$game_exe" ]] && args+=(--game-exe "$game_exe")
    "$bin/zrn-demo-data" "${args[@]}" >/dev/null
    note "generated game $version ($(du -sh "$dir/data/game/$version" | cut -f1))"
    step=$((step + 1))
  done
  echo "$stamp" >"$dir/data/stamp"
}

# The launcher's own files of the installed folder (what a launcher release
# may name: executable, skin, fonts, browser files) as release 1.0.0, and a
# newer build of them (the same program with other trailing bytes) as 1.0.1.
make_launcher_files() {
  [[ -x "$launcher_files/launcher.exe" ]] || die "$launcher_files has no launcher.exe"
  rm -rf "$dir/launcher-files"
  local release="$dir/launcher-files/${launcher_versions[0]}"
  mkdir -p "$release"
  local name
  for name in "$launcher_files"/launcher.exe "$launcher_files"/resources.zip "$launcher_files"/*.ttf \
    "$launcher_files"/cef; do
    [[ -e "$name" ]] && cp -a "$name" "$release/"
  done
  cp -a "$release" "$dir/launcher-files/${launcher_versions[1]}"
  printf '\nZRN-DEMO-BUILD %s\n' "${launcher_versions[1]}" >>"$dir/launcher-files/${launcher_versions[1]}/launcher.exe"
}

# The demo's publisher key pair, made once; the public key in base64 for
# launchers' "PublisherKeys".
make_signing_key() {
  [[ -f "$dir/keys/publisher_private.pem" && -s "$dir/keys/public.b64" ]] && return 0
  rm -rf "$dir/keys"
  # The folder exists only once keygen has made it, so the key is read first.
  local public
  public=$("$bin/zrn-publish" keygen --out "$dir/keys" | sed -n 's/^public key for .*: //p') ||
    die "zrn-publish keygen failed"
  [[ -n "$public" ]] || die "zrn-publish keygen printed no public key"
  echo "$public" >"$dir/keys/public.b64"
  note "publisher key made in $dir/keys"
}

signing_key() { echo "$dir/keys/publisher_private.pem"; }

publish_all() {
  local stamp="data=$(cat "$dir/data/stamp") publish=$(file_md5 "$bin/zrn-publish") key=$(cat "$dir/keys/public.b64")"
  local v
  for v in "${launcher_versions[@]}"; do
    stamp+=" $v=$(cd "$dir/launcher-files/$v" && find . -type f -print0 | sort -z | xargs -0 md5sum | md5sum | cut -d' ' -f1)"
  done
  if [[ "$(cat "$root/stamp" 2>/dev/null)" == "$stamp" ]]; then
    note "published releases up to date"
    return
  fi
  rm -rf "$root/game" "$root/launcher" "$root/stamp"
  local previous=""
  for v in "${game_versions[@]}"; do
    local args=(release --root "$root" --kind game --version "$v" --files "$dir/data/game/$v" --key "$(signing_key)")
    [[ -n "$previous" ]] && args+=(--from-all)
    "$bin/zrn-publish" "${args[@]}" | tail -n 1
    previous=$v
  done
  previous=""
  for v in "${launcher_versions[@]}"; do
    local args=(release --root "$root" --kind launcher --version "$v" --files "$dir/launcher-files/$v"
                --key "$(signing_key)")
    [[ -n "$previous" ]] && args+=(--from-all)
    "$bin/zrn-publish" "${args[@]}" | tail -n 1
    previous=$v
  done
  for v in "${game_versions[@]}"; do "$bin/zrn-publish" verify --root "$root" --kind game --version "$v" | tail -n 1; done
  for v in "${launcher_versions[@]}"; do "$bin/zrn-publish" verify --root "$root" --kind launcher --version "$v" | tail -n 1; done
  echo "$stamp" >"$root/stamp"
}

# The gate answer and the activity page for the current and next release.
write_gate() {
  local current=$1 next_release=$2
  local args=(gate --root "$root" --base "$(base_url)" --game "$current" --launcher "${launcher_versions[-1]}"
              --pre-dlc-check --activity "$(base_url)activity/" --trans-to-game "$dir/trans_to_game.json"
              --key "$(signing_key)")
  [[ "$next_release" != "-" ]] && args+=(--next "$next_release")
  printf '{\n\t"server": "demo",\n\t"region": "local"\n}\n' >"$dir/trans_to_game.json"
  "$bin/zrn-publish" "${args[@]}" >/dev/null
  /usr/bin/python3 "$here/make_activity_page.py" "$source_root/resources/demo/activity_page.html" \
    "$source_root/resources/demo/release_notes.json" "$current" "$next_release" "$root/activity/index.html"
  state_set current "$current"
  state_set next "$next_release"
  note "gate: game $current, next ${next_release/#-/none}, launcher ${launcher_versions[-1]}"
}

cmd_make() {
  [[ -n "$bin" && -x "$bin/zrn-publish" && -x "$bin/zrn-demo-data" ]] || die "--bin must hold zrn-publish and zrn-demo-data"
  [[ -n "$launcher_files" ]] || die "--launcher-files is required"
  bin=$(cd "$bin" && pwd)
  launcher_files=$(cd "$launcher_files" && pwd)
  [[ -z "$game_exe" || -f "$game_exe" ]] || die "$game_exe: no such file"
  [[ -z "$game_exe" ]] || game_exe=$(cd "$(dirname "$game_exe")" && pwd)/$(basename "$game_exe")
  port=${port:-$(state_get port)}
  port=${port:-47443}
  [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1024 && "$port" -le 65535 ]] || die "bad port $port"
  state_set port "$port"
  state_set bin "$bin"
  make_certificates
  make_signing_key
  make_game_data
  make_launcher_files
  publish_all
  write_gate "$default_current" "$default_next"
}

cmd_gate() {
  local bin_saved
  bin_saved=$(state_get bin)
  [[ -n "$bin_saved" ]] || die "run make first"
  bin=$bin_saved
  [[ -n "$game" ]] || die "--game is required"
  write_gate "$game" "${next:--}"
}

accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

running_pid() {
  local pid
  pid=$(cat "$server/nginx.pid" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] && [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == nginx ]] || return 1
  echo "$pid"
}

cmd_stop() {
  local pid
  pid=$(running_pid) || return 0
  kill -TERM "$pid" 2>/dev/null || true
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || { note "servers stopped"; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  note "servers killed after 10 s"
}

cmd_start() {
  local port
  port=$(state_get port)
  [[ -n "$port" && -f "$root/gate/get/urls" ]] || die "run make first"
  cmd_stop
  accepts "$port" && die "port $port is taken by another program; run make with --port N (and rebuild with ZRN_DEMO_PORT=N)"
  mkdir -p "$server/tmp"
  rm -f "$server/sink.sock"
  local user=""
  [[ $(id -u) -eq 0 ]] && user="user root;"
  sed -e "s|@USER@|$user|" -e "s|@SERVER@|$server|g" -e "s|@PORT@|$port|g" -e "s|@ROOT@|$root|g" \
      -e "s|@LOCATIONS@|$source_root/tools/publish/nginx_locations.conf|g" \
      "$here/demo_nginx.conf.in" >"$server/nginx.conf"
  nginx -p "$server" -e "$server/error.log" -c "$server/nginx.conf" -t -q 2>"$server/nginx.test" ||
    die "bad nginx configuration: $(cat "$server/nginx.test")"
  nginx -p "$server" -e "$server/error.log" -c "$server/nginx.conf"
  local i
  for ((i = 0; i < 150; i++)); do
    if accepts "$port"; then
      note "serving $(base_url) (gate $(base_url)gate/, activity $(base_url)activity/)"
      return 0
    fi
    sleep 0.1
  done
  die "nginx did not start within 15 s; see $server/error.log"
}

# Writes JSON text of `value` (escaping quotes and backslashes of paths).
json_string() { /usr/bin/python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }

cmd_launcher_folder() {
  [[ -n "$out" ]] || die "--out is required"
  [[ -d "$dir/launcher-files/${launcher_versions[0]}" ]] || die "run make first"
  if [[ -e "$out" ]]; then
    [[ -f "$out/launcher.exe" || -z "$(ls -A "$out")" ]] || die "$out is not a launcher folder; not replacing it"
    rm -rf "$out"
  fi
  cp -a "$dir/launcher-files/${launcher_versions[0]}" "$out"
  cp "$root/launcher/${launcher_versions[0]//./_}/launcher_version_map.txt" "$out/"
  mkdir -p "$out/save"
  local base
  base=$(base_url)
  cat >"$out/save/setting.json" <<JSON
{
	"GateURLs": [$(json_string "${base}gate/")],
	"TrackURL": $(json_string "${base}track?token=$track_token"),
	"ActivityURL": $(json_string "${base}activity/"),
	"UpdateInterval": 1,
	"CaFile": $(json_string "$server/ca.pem"),
	"PublisherKeys": [$(json_string "$(cat "$dir/keys/public.b64")")]
}
JSON
  note "launcher folder $out (launcher ${launcher_versions[0]}, gate ${base}gate/)"
}

command=${1:-}
[[ $# -gt 0 ]] && shift
case "$command" in
  make) parse "$@"; cmd_make ;;
  start) parse "$@"; cmd_start ;;
  stop) parse "$@"; cmd_stop ;;
  gate) parse "$@"; cmd_gate ;;
  launcher-folder) parse "$@"; cmd_launcher_folder ;;
  *) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
