#!/usr/bin/env bash
# The login screen in the player window, offscreen: a role server whose notice names a
# newer app version holds the game on the login screen after a full login (account,
# area and version filled in, the update prompt up), and the window captures it.
# Usage: login_screenshot.sh GAME SERVER SCRIPT WORKDIR PNG
set -euo pipefail
game=$1 server=$2 script=$3 work=$4 png=$5
rm -rf "$work" "$png"
mkdir -p "$work/server"
"$server" --data "$work/server" --port 0 --newest-version 9.9.99 >"$work/server.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
# A loaded machine (the sanitizer build beside a parallel suite) can take many seconds.
for _ in $(seq 1200); do
  grep -q "listening on" "$work/server.log" && break
  kill -0 $pid 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.05
done
url=$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log" | tail -1)
[ -n "$url" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }
status=0
"$game" --seed 1 --device-id screenshot-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" --script "$script" || status=$?
[ $status -eq 0 ] || { echo "the game exited with $status"; tail -20 "$work/server.log"; exit 1; }
[ -f "$png" ] || { echo "$png was not written"; exit 1; }
[ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || { echo "$png is not a PNG"; exit 1; }
[ "$(stat -c %s "$png")" -gt 5000 ] || { echo "$png is too small"; exit 1; }
