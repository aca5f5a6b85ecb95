#!/usr/bin/env bash
# Plays the outer-domain hub as a player does against a role server of its own on a
# loopback port: the area's notice names twenty honoured players for the hall of fame
# (the server's own "notice" command, before it starts); a stored role past floor 1000
# of the tower of heaven (make_hub_save.py) then joins the area's guild and enters the
# hub. The server stops at the end.
# With WINDOW_RUN set the game runs in its (hidden) window, for its screenshots (written
# to the working folder), which are then checked.
# Usage: with_hub_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR SCRIPT [PNG...]
set -euo pipefail
. "$(dirname "$0")/../support/role_server.sh"
hall_of_fame_notice() {
  local hof="剑圣-当世战力第一-张三丰-1001-" i
  for i in $(seq 2 20); do hof="$hof+第${i}名-名列外域第${i}-修士${i}-10${i}-"; done
  printf '%s' "<size=34>欢迎来到修仙世界</size>^1^2020-1-1-2020-1-2^道友初入仙途^修炼心法^祝道友修行顺利￥0￥￥￥0￥($hof((($hof($hof(" >"$work/notice.txt"
  "$server" notice --data "$work/server" --area 1 --version 2.2.80 --text-file "$work/notice.txt"
}
play_with_server hub-device now hall_of_fame_notice "$@"
