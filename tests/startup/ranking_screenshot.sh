#!/usr/bin/env bash
# The leaderboard in the player window, offscreen, over a role server on a loopback
# port: the server holds a board of other players, the game logs in with a stored role
# of level 120 (registered with its local save), opens the leaderboard, uploads its own
# row with the update button and captures the board with its own row among the others.
# Usage: ranking_screenshot.sh GAME SERVER SCRIPT SAVE WORKDIR PNG...
set -euo pipefail
source "$(dirname "$0")/../support/role_server.sh"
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
start_role_server "$work"
status=0
"$game" --seed 1 --device-id ranking-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" --script "$script" || status=$?
[ $status -eq 0 ] || { echo "the game exited with $status"; tail -20 "$work/server.log"; exit 1; }
check_png "$@"
