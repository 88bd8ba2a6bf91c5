#!/usr/bin/env bash
# Load and SIGKILL runs of the backend, SQLite and PostgreSQL side by side, on a 2-core budget:
# the server (and its PostgreSQL) pinned to cores SERVER_CPUS, the load tool to LOAD_CPUS.
#   tools/loadtool/run_load.sh            1,000 players x 20 score writes over 64 connections, each store
#   tools/loadtool/run_load.sh --kill     the same, the server SIGKILLed mid-load, restarted, every
#                                          acknowledged write checked
# Environment: BUILD (default build), PLAYERS, SCORES, CONNECTIONS, ITERATIONS (PBKDF2 of the
# load accounts; the serving default is 600000, see docs/backend.md), SERVER_CPUS, LOAD_CPUS,
# STORES (default "sqlite postgresql"), PG_POOL (server connections, default 8), PG_OPTS (extra
# postgres -c settings for experiments).
# Traffic stays on 127.0.0.1; every loop is bounded by the player and score counts.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
PLAYERS=${PLAYERS:-1000} SCORES=${SCORES:-20} CONNECTIONS=${CONNECTIONS:-64} ITERATIONS=${ITERATIONS:-10000}
SERVER_CPUS=${SERVER_CPUS:-0,1} LOAD_CPUS=${LOAD_CPUS:-2-5}
KILL=0; [ "${1:-}" = "--kill" ] && KILL=1
SERVER=$BUILD/server/pondjump-server LOADTOOL=$BUILD/tools/loadtool/pondjump-loadtool
[ -x "$SERVER" ] && [ -x "$LOADTOOL" ] || { echo "build $SERVER and $LOADTOOL first (cmake --build $BUILD)"; exit 1; }
WORK=$(mktemp -d /tmp/pj-load-XXXXXX)
PG_BIN=/usr/lib/postgresql/15/bin
SERVER_PID="" PG_UP=0
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  if [ "$PG_UP" = 1 ]; then as_pg "$PG_BIN/pg_ctl -D $WORK/pg/db -m fast stop" >/dev/null 2>&1 || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- sh -c "$1"; else sh -c "$1"; fi; }

start_server() {  # $1 data dir, $2 db setting
  local port_file=$WORK/port.$$
  taskset -c "$SERVER_CPUS" "$SERVER" serve --data "$1" --port 0 --threads "$CONNECTIONS" --password-iterations "$ITERATIONS" \
    --config-poll-ms 0 ${2:+--db "$2"} --pg-pool "${PG_POOL:-8}" >"$port_file" 2>>"$1.log" &
  SERVER_PID=$!
  for _ in $(seq 200); do grep -q listening "$port_file" 2>/dev/null && break; sleep 0.05; done
  URL=$(sed -n 's/.*listening on //p' "$port_file")
  [ -n "$URL" ] || { echo "server did not start; see $1.log"; tail "$1.log"; exit 1; }
}
stop_server() { kill "$SERVER_PID"; wait "$SERVER_PID" || true; SERVER_PID=""; }

run_store() {  # $1 label, $2 db setting
  local data=$WORK/$1
  start_server "$data" "$2"
  if [ "$KILL" = 0 ]; then
    taskset -c "$LOAD_CPUS" "$LOADTOOL" --url "$URL" --operator-token-file "$data/operator.token" --label "$1" \
      --players "$PLAYERS" --scores "$SCORES" --connections "$CONNECTIONS"
    stop_server
    return
  fi
  # Kill with SIGKILL about a second into the score writes, then restart and check every acknowledged write.
  taskset -c "$LOAD_CPUS" "$LOADTOOL" --url "$URL" --operator-token-file "$data/operator.token" --label "$1" \
    --players "$PLAYERS" --scores "$SCORES" --connections "$CONNECTIONS" --ack-log "$WORK/$1.acks" &
  local load=$!
  for _ in $(seq 600); do grep -q ' scores ' "$data.log" 2>/dev/null && break; grep -c 'PATCH /db 200' "$data.log" 2>/dev/null | awk '$1>2000{exit 0}{exit 1}' && break; sleep 0.05; done
  sleep 0.5
  kill -KILL "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=""
  wait "$load" || true
  echo "$1: server killed with SIGKILL mid-load; $(wc -l <"$WORK/$1.acks") writes had been acknowledged"
  start_server "$data" "$2"
  "$LOADTOOL" --url "$URL" --operator-token-file "$data/operator.token" --label "$1" --verify "$WORK/$1.acks"
  stop_server
}

echo "players $PLAYERS, $SCORES score writes each, $CONNECTIONS connections, server on cores $SERVER_CPUS, load on $LOAD_CPUS"
STORES=${STORES:-sqlite postgresql}
[[ " $STORES " == *" sqlite "* ]] && run_store sqlite ""
if [[ " $STORES " != *" postgresql "* ]]; then
  :
elif [ -x "$PG_BIN/initdb" ]; then
  mkdir -p "$WORK/pg"; if [ "$(id -u)" = 0 ]; then chmod 711 "$WORK"; chown postgres "$WORK/pg"; fi
  as_pg "$PG_BIN/initdb -D $WORK/pg/db -A trust -U pj -E UTF8 --locale=C" >/dev/null
  # Durable defaults (fsync on, synchronous_commit on); only the connection limit is raised.
  as_pg "taskset -c $SERVER_CPUS $PG_BIN/pg_ctl -D $WORK/pg/db -w -o \"-k $WORK/pg -p 5432 -c listen_addresses='' -c max_connections=100 ${PG_OPTS:-}\" -l $WORK/pg/log start" >/dev/null
  PG_UP=1
  as_pg "$PG_BIN/psql -h $WORK/pg -p 5432 -U pj -d postgres -qc 'CREATE DATABASE pondjump'" >/dev/null 2>&1 || \
    "$PG_BIN/psql" -h "$WORK/pg" -p 5432 -U pj -d postgres -qc 'CREATE DATABASE pondjump'
  run_store postgresql "host=$WORK/pg port=5432 user=pj dbname=pondjump"
else
  echo "postgresql: binaries not installed, skipped"
fi
