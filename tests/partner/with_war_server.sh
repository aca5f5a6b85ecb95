#!/usr/bin/env bash
# Plays the faction war as a player does against a role server of its own on a loopback
# port, its clock started at 18:30 (UTC+8) of 2026-01-01 and the war opened by the
# server's own "event" command: a stored role of level 260 (make_partner_war_save.py)
# opens the partner, its secret realm and the war, whose first look past 18:00 resolves
# the day, then signs up, looks at the ranking and at the battle log. The server stops
# at the end.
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
evening=1767263400  # 2026-01-01 10:30 UTC, 18:30 on the game clock
# The server's first start makes the shared records; the operator then opens the war
# (it starts under maintenance), the server stopped meanwhile.
start_role_server "$work" --start-time $evening
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
"$server" event faction-war open --data "$work/server"
start_role_server "$work" --start-time $evening
run_game() {
  local accounts=()
  [ -f "$work/server/fixed-accounts.json" ] && accounts=(--fixed-accounts "$work/server/fixed-accounts.json")
  "$game" "$@" --seed 1 --device-id war-device --data "$work/game" --server "$url" \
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
