#!/usr/bin/env bash
# Plays the partner's sea boss as a player does against a role server of its own on a
# loopback port: the area's notice carries the second form's maximum (the server's own
# "notice" command with its values, before it starts); a stored role of level 130 whose
# partner is open (make_partner_sea_save.py) then fights the boss from the partner's
# secret realm. The server stops at the end.
# With WINDOW_RUN set the game runs in its (hidden) window, for its screenshots (written
# to the working folder), which are then checked.
# Usage: with_sea_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR SCRIPT [PNG...]
set -euo pipefail
. "$(dirname "$0")/../support/role_server.sh"
sea_notice() {
  local hof="虚位以待-0-无" i
  for i in $(seq 2 20); do hof="$hof+虚位以待-0-无"; done
  printf '%s' "<size=34>欢迎来到修仙世界</size>^1^2020-1-1-2020-1-2^道友初入仙途^修炼心法^祝道友修行顺利￥0￥￥￥0￥($hof((($hof($hof(" >"$work/notice.txt"
  printf '%s' '{"NHMaxHp":500000000}' >"$work/values.json"
  "$server" notice --data "$work/server" --area 1 --version 2.2.80 --text-file "$work/notice.txt" \
    --values-file "$work/values.json"
}
play_with_server sea-device now sea_notice "$@"
