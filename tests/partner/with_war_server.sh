#!/usr/bin/env bash
# Plays the faction war as a player does against a role server of its own on a loopback
# port, its clock started at 17:30 (UTC+8) of 2026-01-01 and the war opened by the
# server's own "event" command: a stored role of level 260 (make_partner_war_save.py)
# signs up at 17:30 and looks at the ranking; in a second session at 18:30 (the script's
# lines after "# next start") its first look at the war resolves the day and the next one
# collects the honour and shows the battle log. The server stops at the end.
# With WINDOW_RUN set the game runs in its (hidden) window, for its screenshots (written
# to the working folder), which are then checked.
# Usage: with_war_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR SCRIPT [PNG...]
set -euo pipefail
. "$(dirname "$0")/../support/role_server.sh"
afternoon=1767259800  # 2026-01-01 09:30 UTC, 17:30 on the game clock
evening=1767263400    # 2026-01-01 10:30 UTC, 18:30 on the game clock
# The server's first start makes the shared records; the operator then opens the war
# (it starts under maintenance), the server stopped meanwhile.
open_war() {
  start_role_server "$work" --start-time $afternoon
  stop_role_server
  "$server" event faction-war open --data "$work/server"
}
play_with_server war-device "$afternoon,$evening" open_war "$@"
