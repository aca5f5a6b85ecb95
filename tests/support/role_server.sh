# Sourced by the scripts that run the game over a role server of their own.
#
# start_role_server WORKDIR [SERVER OPTION...] starts the server ($server) on 127.0.0.1, on
# a free port it picks itself, with its data in WORKDIR/server and its log in
# WORKDIR/server.log, waits until it listens and sets $url to its address; the server
# stops when the calling script ends.
start_role_server() {
  local work=$1
  shift
  "$server" --data "$work/server" --host 127.0.0.1 --port 0 "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true; wait $server_pid 2>/dev/null || true' EXIT
  # Up to 60 s: on a loaded machine (the sanitizer build beside a parallel suite) the
  # server's start (its certificate, its databases) can take many seconds.
  for _ in $(seq 1200); do
    grep -q "listening on" "$work/server.log" && break
    kill -0 $server_pid 2>/dev/null || { cat "$work/server.log"; exit 1; }
    sleep 0.05
  done
  url=$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log" | tail -1 || true)
  [ -n "$url" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }
}

# stop_role_server stops the server start_role_server started and waits until it has.
stop_role_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
}

# play_game DEVICE [GAME OPTION...] runs the game ($game) under the device id DEVICE on
# the data folder WORKDIR/game against the server at $url, trusting its certificate, with
# the fixed accounts' passwords where the server wrote them.
play_game() {
  local device=$1
  shift
  local accounts=()
  [ -f "$work/server/fixed-accounts.json" ] && accounts=(--fixed-accounts "$work/server/fixed-accounts.json")
  "$game" "$@" --seed 1 --device-id "$device" --data "$work/game" --server "$url" \
    --ca "$work/server/cert.pem" "${accounts[@]}"
}

# play_with_server DEVICE CLOCKS SETUP GAME SERVER PYTHON MAKE_SAVE WORKDIR SCRIPT [PNG...]
# plays SCRIPT as a player does, with a stored role (MAKE_SAVE writes its data folder,
# WORKDIR/game), against a server of the run's own (data in WORKDIR/server). SETUP, a
# command, runs first, with no server running: it prepares the server's data as its
# operator would. Each of CLOCKS (comma-separated: the server's start times in seconds
# since 1970, or "now" for its own clock) is then one start of the server and of the game
# (device id DEVICE) on the same save: the first plays the script's lines up to one that
# begins "# next start", the second those after it, and so on. Headless the script's
# screenshot lines are left out; with WINDOW_RUN set the game runs in its (hidden) window
# and each PNG (written to the working folder) is checked.
play_with_server() {
  local device=$1 clocks=$2 setup=$3
  game=$4 server=$5 python=$6 make_save=$7 work=$8
  local script=$9
  shift 9
  rm -rf "$work"
  mkdir -p "$work/server" "$work/game"
  "$python" "$make_save" "$work/game"
  "$setup"
  local starts
  IFS=, read -ra starts <<<"$clocks"
  awk -v dir="$work" 'BEGIN { f = dir "/start-0.script"; printf "" > f }
    /^# next start/ { ++n; f = dir "/start-" n ".script"; printf "" > f; next }
    { print > f }' "$script"
  local parts=("$work"/start-*.script)
  [ ${#parts[@]} -eq ${#starts[@]} ] || {
    echo "$script has ${#parts[@]} starts for ${#starts[@]} clocks"
    exit 1
  }
  local mode=(--headless)
  if [ -n "${WINDOW_RUN:-}" ]; then
    mode=()
    rm -f "$@"
  fi
  local i part options
  for i in "${!starts[@]}"; do
    part="$work/start-$i.script"
    if [ -z "${WINDOW_RUN:-}" ]; then
      grep -v '^screenshot' "$part" >"$part.headless" || true
      mv "$part.headless" "$part"
    fi
    options=()
    [ "${starts[$i]}" = now ] || options=(--start-time "${starts[$i]}")
    start_role_server "$work" "${options[@]}"
    play_game "$device" "${mode[@]}" --script "$part"
    stop_role_server
  done
  [ -z "${WINDOW_RUN:-}" ] || check_png "$@"
}

# check_png FILE... fails the script unless every FILE was written as a PNG of some
# substance (a blank or failed capture is far smaller).
check_png() {
  local png
  for png in "$@"; do
    [ -f "$png" ] || { echo "$png was not written"; exit 1; }
    [ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || { echo "$png is not a PNG"; exit 1; }
    [ "$(stat -c %s "$png")" -gt 5000 ] || { echo "$png is too small"; exit 1; }
  done
}
