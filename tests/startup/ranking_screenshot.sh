#!/usr/bin/env bash
# The leaderboard in the player window, offscreen, over a role server on a loopback
# port: the server holds a board of other players, the game logs in with a stored role
# of level 120 (registered with its local save), opens the leaderboard, uploads its own
# row with the update button and captures the board with its own row among the others.
# Usage: ranking_screenshot.sh GAME SERVER SCRIPT SAVE WORKDIR PNG...
set -euo pipefail
game=$1 server=$2 script=$3 save=$4 work=$5
shift 5
rm -rf "$work" "$@"
mkdir -p "$work/server" "$work/game"
cp "$save" "$work/game/data2.xml"
# The operator command opens (and so lays out) the server's database; the other players'
# rows go straight into its ranking table.
"$server" accounts --data "$work/server" >/dev/null
db="$work/server/roles.sqlite3"
[ -f "$db" ] || { echo "no database at $db"; exit 1; }
{
  echo "BEGIN;"
  i=0
  for name in 剑心 云游子 白衣 玄机 紫霞 听雨 落英 青锋 孤舟 明月 长风 流云 逍遥 归元 无尘; do
    i=$((i + 1))
    art=$(echo "金 木 水 火 土" | cut -d' ' -f$(( (i - 1) % 5 + 1 )))
    icon=$(( i % 2 == 0 ? 200 : 100 ))
    level=$(( 200 - i * 7 ))
    echo "INSERT INTO ranks(role_id, area, nick_name, icon_path, artstr, level, ce, pvp, endles, answer, updated)" \
         "VALUES($((900000 + i)), 1, '$name', $icon, '$art', $level, $(( (200 - i * 7) * 1000000 )), $((40 - i)), $((30 - i)), $((20 - i)), $i);"
  done
  echo "COMMIT;"
} | sqlite3 "$db"
"$server" --data "$work/server" --port 0 >"$work/server.log" 2>&1 &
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
"$game" --seed 1 --device-id ranking-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" --script "$script" || status=$?
[ $status -eq 0 ] || { echo "the game exited with $status"; tail -20 "$work/server.log"; exit 1; }
for png in "$@"; do
  [ -f "$png" ] || { echo "$png was not written"; exit 1; }
  [ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || { echo "$png is not a PNG"; exit 1; }
  [ "$(stat -c %s "$png")" -gt 5000 ] || { echo "$png is too small"; exit 1; }
done
