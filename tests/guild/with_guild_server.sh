#!/usr/bin/env bash
# Plays the guild as a player does over two starts of the game against one role server
# of its own on a loopback port: the first start joins the guild and donates; then the
# operator names the player the guild's master in the area's notice (the server's own
# "notice" command, the server stopped meanwhile); the second start (the same data
# folder) uses the master's pages. The server stops at the end.
# The server's day is a fixed one, its clock started at 12:00 in China (04:00 UTC) for the
# first start and at 12:10 for the second (the time its save is stamped with): the donation's lock of the first minutes after
# midnight, and the one donation a day, must not depend on the hour the suite runs.
# With WINDOW_RUN set the second start runs in the (hidden) window, for its screenshots
# (written to the working folder), which are then checked.
# Usage: with_guild_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR FIRST_SCRIPT SECOND_SCRIPT [PNG...]
set -euo pipefail
. "$(dirname "$0")/../support/role_server.sh"
game=$1 server=$2 python=$3 make_save=$4 work=$5 first=$6 second=$7
shift 7
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
"$python" "$make_save" "$work/game"
noon=1781841600  # 2026-06-19 04:00 UTC
start_role_server "$work" --start-time $noon
grep -v '^screenshot' "$first" >"$work/first.script"
play_game guild-device --headless --script "$work/first.script"
stop_role_server
# The player's role id, by the nickname its cloud save carries.
role=$("$server" accounts --data "$work/server" --area 1 | awk -F'\t' '$6 == "青云子" { print $1; exit }')
[ -n "$role" ] || { echo "the player's role is not on the server"; "$server" accounts --data "$work/server"; exit 1; }
hof=$(printf '虚位以待-0-无+%.0s' $(seq 19))虚位以待-0-无
printf '%s' "<size=34>欢迎来到修仙世界</size>^1^2020-1-1-2020-1-2^道友初入仙途^修炼心法^祝道友修行顺利￥0￥￥$role￥0￥($hof((($hof($hof(" >"$work/notice.txt"
"$server" notice --data "$work/server" --area 1 --version 2.2.80 --text-file "$work/notice.txt"
"$python" "$make_save" --back "$work/game"
start_role_server "$work" --start-time $((noon + 600))
if [ -n "${WINDOW_RUN:-}" ]; then
  rm -f "$@"
  play_game guild-device --script "$second"
  check_png "$@"
else
  grep -v '^screenshot' "$second" >"$work/second.script"
  play_game guild-device --headless --script "$work/second.script"
fi
