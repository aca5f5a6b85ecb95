#!/usr/bin/env bash
# Runs a game script headless over a role server of its own on a loopback port (the
# server picks a free one), with a stored save in a fresh data folder and the server's
# fixed-accounts file; the server stops when the run ends.
# With WINDOW_RUN set the game runs in its (hidden) window instead, for screenshots; the
# run's folder is then the working folder.
# Usage: with_role_server.sh GAME SERVER SCRIPT SAVE WORKDIR [GAME OPTION...]
set -euo pipefail
source "$(dirname "$0")/role_server.sh"
game=$1 server=$2 script=$3 save=$4 work=$5
shift 5
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
cp "$save" "$work/game/data2.xml"
start_role_server "$work"
mode=(--headless)
[ -n "${WINDOW_RUN:-}" ] && mode=()
play_game script-device "${mode[@]}" --script "$script" "$@"
