#!/usr/bin/env bash
# Runs a game script headless over a role server of its own on a loopback port (the
# server picks a free one), with a stored save in a fresh data folder and the server's
# fixed-accounts file; the server stops when the run ends.
# With WINDOW_RUN set the game runs in its (hidden) window instead, for screenshots; the
# run's folder is then the working folder.
# Usage: with_role_server.sh GAME SERVER SCRIPT SAVE WORKDIR [GAME OPTION...]
set -euo pipefail
game=$1 server=$2 script=$3 save=$4 work=$5
shift 5
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
cp "$save" "$work/game/data2.xml"
"$server" --data "$work/server" --port 0 >"$work/server.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
# Up to 60 s: on a loaded machine the server's start (its certificate, its databases)
# can take longer than a few seconds.
for _ in $(seq 1200); do
  grep -q "listening on" "$work/server.log" && break
  kill -0 $pid 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.05
done
url=$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log" | tail -1 || true)
[ -n "$url" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }
accounts=()
[ -f "$work/server/fixed-accounts.json" ] && accounts=(--fixed-accounts "$work/server/fixed-accounts.json")
mode=(--headless)
[ -n "${WINDOW_RUN:-}" ] && mode=()
"$game" "${mode[@]}" --seed 1 --device-id script-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" "${accounts[@]}" --script "$script" "$@"
