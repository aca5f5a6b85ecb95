#!/usr/bin/env bash
# The login screen in the player window, offscreen: a role server whose notice names a
# newer app version holds the game on the login screen after a full login (account,
# area and version filled in, the update prompt up), and the window captures it.
# Usage: login_screenshot.sh GAME SERVER SCRIPT WORKDIR PNG
set -euo pipefail
source "$(dirname "$0")/../support/role_server.sh"
game=$1 server=$2 script=$3 work=$4 png=$5
rm -rf "$work" "$png"
mkdir -p "$work/server"
start_role_server "$work" --newest-version 9.9.99
status=0
"$game" --seed 1 --device-id screenshot-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" --script "$script" || status=$?
[ $status -eq 0 ] || { echo "the game exited with $status"; tail -20 "$work/server.log"; exit 1; }
check_png "$png"
