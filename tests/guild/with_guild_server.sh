#!/usr/bin/env bash
# Plays the guild as a player does over two starts of the game against one role server
# of its own on a loopback port: the first start joins the guild and donates; then the
# operator names the player the guild's master in the area's notice (the server's own
# "notice" command, the server stopped meanwhile); the second start (the same data
# folder) uses the master's pages. The server stops at the end.
# With WINDOW_RUN set the second start runs in the (hidden) window, for its screenshots;
# the run's folder is then the working folder.
# Usage: with_guild_server.sh GAME SERVER PYTHON MAKE_SAVE WORKDIR FIRST_SCRIPT SECOND_SCRIPT
set -euo pipefail
game=$1 server=$2 python=$3 make_save=$4 work=$5 first=$6 second=$7
rm -rf "$work"
mkdir -p "$work/server" "$work/game"
"$python" "$make_save" "$work/game"
pid=
trap '[ -n "$pid" ] && { kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; }' EXIT
start_server() {
  "$server" --data "$work/server" --port 0 >"$work/server.log" 2>&1 &
  pid=$!
  # Up to 60 s: on a loaded machine the server's start can take longer than a few seconds.
  for _ in $(seq 1200); do
    grep -q "listening on" "$work/server.log" && break
    kill -0 $pid 2>/dev/null || { cat "$work/server.log"; exit 1; }
    sleep 0.05
  done
  url=$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log" | tail -1 || true)
  [ -n "$url" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }
  accounts=()
  [ -f "$work/server/fixed-accounts.json" ] && accounts=(--fixed-accounts "$work/server/fixed-accounts.json")
  common=(--seed 1 --device-id guild-device --data "$work/game" --server "$url" --ca "$work/server/cert.pem" "${accounts[@]}")
}
start_server
grep -v '^screenshot' "$first" >"$work/first.script"
"$game" --headless "${common[@]}" --script "$work/first.script"
kill $pid; wait $pid 2>/dev/null || true; pid=
# The player's role id, by the nickname its cloud save carries.
role=$("$server" accounts --data "$work/server" --area 1 | awk -F'\t' '$6 == "青云子" { print $1; exit }')
[ -n "$role" ] || { echo "the player's role is not on the server"; "$server" accounts --data "$work/server"; exit 1; }
hof=$(printf '虚位以待-0-无+%.0s' $(seq 19))虚位以待-0-无
printf '%s' "<size=34>欢迎来到修仙世界</size>^1^2020-1-1-2020-1-2^道友初入仙途^修炼心法^祝道友修行顺利￥0￥￥$role￥0￥($hof((($hof($hof(" >"$work/notice.txt"
"$server" notice --data "$work/server" --area 1 --version 2.2.80 --text-file "$work/notice.txt"
"$python" "$make_save" --back "$work/game"
start_server
if [ -n "${WINDOW_RUN:-}" ]; then
  "$game" "${common[@]}" --script "$second"
else
  grep -v '^screenshot' "$second" >"$work/second.script"
  "$game" --headless "${common[@]}" --script "$work/second.script"
fi
