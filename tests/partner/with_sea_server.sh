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
game=$1 server=$2 python=$3 make_save=$4 work=$5 script=$6
shift 6
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
"$python" "$make_save" "$work/game"
hof="虚位以待-0-无"
for i in $(seq 2 20); do hof="$hof+虚位以待-0-无"; done
printf '%s' "<size=34>欢迎来到修仙世界</size>^1^2020-1-1-2020-1-2^道友初入仙途^修炼心法^祝道友修行顺利￥0￥￥￥0￥($hof((($hof($hof(" >"$work/notice.txt"
printf '%s' '{"NHMaxHp":500000000}' >"$work/values.json"
"$server" notice --data "$work/server" --area 1 --version 2.2.80 --text-file "$work/notice.txt" \
  --values-file "$work/values.json"
start_role_server "$work"
run_game() {
  local accounts=()
  [ -f "$work/server/fixed-accounts.json" ] && accounts=(--fixed-accounts "$work/server/fixed-accounts.json")
  "$game" "$@" --seed 1 --device-id sea-device --data "$work/game" --server "$url" \
    --ca "$work/server/cert.pem" "${accounts[@]}"
}
if [ -n "${WINDOW_RUN:-}" ]; then
  rm -f "$@"
  run_game --script "$script"
  check_png "$@"
else
  grep -v '^screenshot' "$script" >"$work/headless.script"
  run_game --headless --script "$work/headless.script"
fi
