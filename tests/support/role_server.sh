# Sourced by the scripts that run the game over a role server of their own.
#
# start_role_server WORKDIR [SERVER OPTION...] starts the server ($server) on a loopback
# port it picks itself, with its data in WORKDIR/server and its log in
# WORKDIR/server.log, waits until it listens and sets $url to its address; the server
# stops when the calling script ends.
start_role_server() {
  local work=$1
  shift
  "$server" --data "$work/server" --port 0 "$@" >"$work/server.log" 2>&1 &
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
