#!/usr/bin/env bash
# Serves the song store (assets/remote by default) over HTTP with Debian's nginx on 127.0.0.1,
# in the foreground, from a throwaway config; Ctrl-C stops it and removes the config.
#   scripts/serve-store.sh [--port 8080] [--rate 200k] [--root DIR]
# --rate throttles each download (nginx limit_rate) so the download bar is seen moving.
# Loopback only on purpose: it is a developer's store, not a public one.
set -euo pipefail
cd "$(dirname "$0")/.."

PORT=8080
RATE=""
ROOT="assets/remote"
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="$2"; shift 2 ;;
    --rate) RATE="$2"; shift 2 ;;
    --root) ROOT="$2"; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "serve-store: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

NGINX=$(command -v nginx || true)
[ -z "$NGINX" ] && [ -x /usr/sbin/nginx ] && NGINX=/usr/sbin/nginx
if [ -z "$NGINX" ]; then
  echo "serve-store: nginx is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if [ ! -d "$ROOT" ]; then
  echo "serve-store: no folder '$ROOT'" >&2
  exit 1
fi
ROOT=$(cd "$ROOT" && pwd)
DIR=$(mktemp -d)
# One process (no worker switching to another user), logs and temp files in the throwaway folder.
cat > "$DIR/nginx.conf" <<CONF
master_process off;
error_log "$DIR/error.log" warn;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path "$DIR/tmp_body";
  proxy_temp_path "$DIR/tmp_proxy";
  fastcgi_temp_path "$DIR/tmp_fastcgi";
  uwsgi_temp_path "$DIR/tmp_uwsgi";
  scgi_temp_path "$DIR/tmp_scgi";
  types { audio/mpeg mp3; application/json json; text/csv csv; }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$PORT;
    root "$ROOT";
    ${RATE:+limit_rate $RATE;}
  }
}
CONF

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
if listening; then
  echo "serve-store: port $PORT is already in use (try --port)" >&2
  rm -rf "$DIR"
  exit 1
fi

"$NGINX" -p "$DIR/" -c "$DIR/nginx.conf" -e "$DIR/error.log" -g "daemon off; pid $DIR/nginx.pid;" &
PID=$!
trap 'kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; rm -rf "$DIR"' EXIT
trap 'exit 0' INT TERM
for _ in $(seq 50); do
  listening && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$PID" 2>/dev/null || ! listening; then
  echo "serve-store: nginx did not start:" >&2
  cat "$DIR/error.log" >&2
  exit 1
fi
echo "Serving $ROOT at http://127.0.0.1:$PORT/ (catalogue: http://127.0.0.1:$PORT/songconfig.json)${RATE:+, $RATE/s per download}"
echo "Point the game at it: build/app/pondjump --remote http://127.0.0.1:$PORT"
echo "Ctrl-C stops the server."
wait "$PID"
