#!/usr/bin/env bash
# Plays the faction war as a player does against a role server of its own on a loopback
# port, its clock started at 17:30 (UTC+8) of 2026-01-01 and the war opened by the
# server's own "event" command: a stored role of level 260 (make_partner_war_save.py)
# signs up at 17:30 and looks at the ranking; in a second session at 18:30 its first look
# at the war resolves the day and the next one collects the honour and shows the battle
# log. The server stops at the end.
# With WINDOW_RUN set the game runs in its (hidden) window, for its screenshots (written
# to the working folder), which are then checked.
# Usage: with_war_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR SCRIPT [PNG...]
set -euo pipefail
. "$(dirname "$0")/../support/role_server.sh"
game=$1 server=$2 python=$3 make_save=$4 work=$5 script=$6
shift 6
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
"$python" "$make_save" "$work/game"
afternoon=1767259800  # 2026-01-01 09:30 UTC, 17:30 on the game clock
evening=1767263400    # 2026-01-01 10:30 UTC, 18:30 on the game clock
# The server's first start makes the shared records; the operator then opens the war
# (it starts under maintenance), the server stopped meanwhile.
start_role_server "$work" --start-time $afternoon
stop_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
}
stop_server
"$server" event faction-war open --data "$work/server"
run_game() {
  local accounts=()
  [ -f "$work/server/fixed-accounts.json" ] && accounts=(--fixed-accounts "$work/server/fixed-accounts.json")
  "$game" "$@" --seed 1 --device-id war-device --data "$work/game" --server "$url" \
    --ca "$work/server/cert.pem" "${accounts[@]}"
}
# The script's lines up to "# evening" play at 17:30, the rest in a second session of the
# game on the same save once the server's clock has passed 18:00.
awk '/^# evening/{exit} {print}' "$script" >"$work/afternoon.script"
awk 'f{print} /^# evening/{f=1}' "$script" >"$work/evening.script"
mode=()
if [ -n "${WINDOW_RUN:-}" ]; then
  rm -f "$@"
else
  mode=(--headless)
  for part in afternoon evening; do
    grep -v '^screenshot' "$work/$part.script" >"$work/$part.headless" || true
    mv "$work/$part.headless" "$work/$part.script"
  done
fi
start_role_server "$work" --start-time $afternoon
run_game "${mode[@]}" --script "$work/afternoon.script"
stop_server
start_role_server "$work" --start-time $evening
run_game "${mode[@]}" --script "$work/evening.script"
[ -z "${WINDOW_RUN:-}" ] || check_png "$@"
