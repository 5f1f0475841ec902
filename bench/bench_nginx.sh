# Sourced by the download benchmarks: a local nginx 1 worker, TLS with a
# certificate of a throw-away authority, HTTP/2, serving a folder.
#
#   start_bench_nginx <folder for its files> <root to serve> [command prefix...]
#
# The prefix runs nginx (for example "chrt --idle 0"). Sets nginx_pid, port,
# base (https://127.0.0.1:<port>/) and ca (the authority's certificate), and
# returns once the port answers (10 s at most).
start_bench_nginx() {
  local folder=$1 root=$2
  shift 2
  mkdir -p "$folder/tmp"
  cat > "$folder/ext" <<'X'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
X
  (
    cd "$folder"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 \
      -subj "/CN=Zerathyn Bench Authority" -addext basicConstraints=critical,CA:TRUE \
      -addext keyUsage=critical,keyCertSign,cRLSign
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr \
      -subj /CN=127.0.0.1
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext
  ) > "$folder/openssl.log" 2>&1
  ca=$folder/ca.pem
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  user_line=""
  [ "$(id -u)" = 0 ] && user_line="user root;"
  cat > "$folder/nginx.conf" <<X
$user_line
daemon off;
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log warn;
events { worker_connections 512; }
http {
  access_log off;
  client_body_temp_path $folder/tmp/body;
  proxy_temp_path $folder/tmp/proxy;
  fastcgi_temp_path $folder/tmp/fastcgi;
  uwsgi_temp_path $folder/tmp/uwsgi;
  scgi_temp_path $folder/tmp/scgi;
  default_type application/octet-stream;
  sendfile on;
  server {
    listen 127.0.0.1:$port ssl http2;
    server_name localhost;
    ssl_certificate $folder/server.pem;
    ssl_certificate_key $folder/server.key;
    root $root;
    location / { }
  }
}
X
  "$@" nginx -p "$folder" -e "$folder/error.log" -c "$folder/nginx.conf" &
  nginx_pid=$!
  base=https://127.0.0.1:$port/
  for _ in $(seq 100); do  # nginx starting: poll its port, 10 s at most
    python3 -c 'import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(("127.0.0.1", int(sys.argv[1]))))' "$port" \
      && break
    sleep 0.1
  done
}
