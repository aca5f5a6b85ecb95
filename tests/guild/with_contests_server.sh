#!/usr/bin/env bash
# Plays the weekly contests as a player does over three starts of the game against one
# role server of its own on a loopback port, at fixed days of one week (the server's
# clock started at 12:00 in China): on Tuesday the Dusk world boss's fight and ranking
# and the brawl's sign-up and bet; on Saturday the brawl page, whose opening plays and
# stores the match; on Sunday the brawl's worship and reward and the Dusk reward. The
# server stops at the end.
# With WINDOW_RUN set the starts run in the (hidden) window, for their screenshots
# (written to the working folder), which are then checked.
# Usage: with_contests_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR TUESDAY SATURDAY SUNDAY [PNG...]
set -euo pipefail
. "$(dirname "$0")/../support/role_server.sh"
game=$1 server=$2 python=$3 make_save=$4 work=$5
scripts=("$6" "$7" "$8")
shift 8
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
"$python" "$make_save" "$work/game"
[ -n "${WINDOW_RUN:-}" ] && rm -f "$@"
tuesday=1781582400  # 2026-06-16 04:00 UTC
# The server's first start makes the shared records; the operator then opens the world
# boss (it starts closed), the server stopped meanwhile.
start_role_server "$work" --start-time $tuesday
stop_role_server
"$server" event world-boss open --data "$work/server"
day=0
for script in "${scripts[@]}"; do
  start=$((tuesday + (day == 0 ? 0 : day == 1 ? 4 : 5) * 86400))
  start_role_server "$work" --start-time $start
  if [ -n "${WINDOW_RUN:-}" ]; then
    play_game contests-device --script "$script"
  else
    grep -v '^screenshot' "$script" >"$work/run.script"
    play_game contests-device --headless --script "$work/run.script"
  fi
  stop_role_server
  day=$((day + 1))
done
[ -z "${WINDOW_RUN:-}" ] || check_png "$@"
