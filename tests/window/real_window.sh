#!/usr/bin/env bash
# The game in a real X window: a virtual X server, SDL's X11 driver, and real X events
# sent with xdotool (pointer clicks at the pixels of the naming screen and the tabs, a
# name with Chinese characters typed into the name field, a resize of the window).
# Screenshots are taken from the X server and compared region by region: each press
# must change the screen where its answer shows. At the end the window is asked to
# quit, and a second, headless process on the same data folder must show the typed
# name in the top bar: the name went through the window's text input into the role.
# Usage: real_window.sh GAME SERVER WORKDIR
set -euo pipefail
game=$1 server=$2 work=$3
name='云中鹤Q'
rm -rf "$work"
mkdir -p "$work/server"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
  echo "real window: $*" >&2
  tail -20 "$work/game.log" >&2 2>/dev/null || true
  exit 1
}

"$server" --data "$work/server" --port 0 >"$work/server.log" 2>&1 &
pids+=($!)
# Under a loaded machine the server's first start (its certificate) can take a while.
for _ in $(seq 1200); do
  grep -q "listening on" "$work/server.log" && break
  sleep 0.05
done
url=$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log" | tail -1 || true)
[ -n "$url" ] || fail "the role server did not start"

# A display number the X server picks itself, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 730x1110x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "the X server did not start"
export DISPLAY=":$(head -1 "$work/display")"
export SDL_VIDEODRIVER=x11

"$game" --seed 1 --device-id real-window-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" >"$work/game.log" 2>&1 &
gpid=$!
pids+=($gpid)
wid=""
for _ in $(seq 600); do
  wid=$(xdotool search --class xiuxian 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.05
done
[ -n "$wid" ] || fail "no game window appeared"
xdotool windowmove --sync "$wid" 0 0

# Captures the X server's whole screen into WORKDIR/LABEL.png; prints its path.
capture() {
  import -window root "$work/$1.png"
  echo "$work/$1.png"
}

# Reads the PNGs the X server's capture writes (8-bit RGB or RGBA, not interlaced).
read -r -d '' pixels <<'EOF' || true
import struct, sys, zlib
def load(path):
    data = open(path, 'rb').read()
    pos, idat, w, h, kind = 8, b'', 0, 0, 2
    while pos < len(data):
        n, tag = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b'IHDR':
            w, h, depth, kind = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and kind in (2, 6), 'unexpected PNG kind'
        elif tag == b'IDAT':
            idat += body
        pos += 12 + n
    bpp = 3 if kind == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return w, h, bpp, rows
def region(img, x, y, rw, rh):
    w, h, bpp, rows = img
    return [tuple(rows[j][i * bpp:i * bpp + 3]) for j in range(y, min(h, y + rh)) for i in range(x, min(w, x + rw))]
cmd = sys.argv[1]
if cmd == 'changed':  # the share of pixels of the region that differ between two shots
    x, y, rw, rh = map(int, sys.argv[4:8])
    a, b = region(load(sys.argv[2]), x, y, rw, rh), region(load(sys.argv[3]), x, y, rw, rh)
    print('%.3f' % (sum(1 for p, q in zip(a, b) if max(abs(u - v) for u, v in zip(p, q)) > 24) / max(1, len(a))))
elif cmd == 'green':  # the share of clearly green pixels in the region
    x, y, rw, rh = map(int, sys.argv[3:7])
    a = region(load(sys.argv[2]), x, y, rw, rh)
    print('%.3f' % (sum(1 for r, g, b in a if g > r + 30 and g > 90) / max(1, len(a))))
EOF
changed() { python3 -c "$pixels" changed "$@"; }
green() { python3 -c "$pixels" green "$@"; }
at_least() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)" "$1" "$2"; }

# Captures until the region differs from the shot before by at least the share given
# (ten seconds at most); prints the last shot's path.
wait_change() {
  local label=$1 before=$2 share=$3 x=$4 y=$5 w=$6 h=$7 now d
  for _ in $(seq 40); do
    now=$(capture "$label")
    d=$(changed "$before" "$now" "$x" "$y" "$w" "$h")
    if at_least "$d" "$share"; then echo "$now"; return 0; fi
    sleep 0.25
  done
  fail "$label: the screen did not change at $x,$y ${w}x$h (last share $d)"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

# The naming screen after the login (540x960 window, canvas scale 0.75): its green
# "进入游戏" button is the sign that it is up.
up=""
for _ in $(seq 120); do
  s=$(capture naming)
  if at_least "$(green "$s" 170 830 200 44)" 0.5; then up=$s; break; fi
  sleep 0.25
done
[ -n "$up" ] || fail "the naming screen did not come up"

# The name field: a press focuses it (its frame lights up), the proposed name is
# erased and the new one typed as UTF-8 text.
click 204 707
xdotool key --clearmodifiers End
for _ in $(seq 10); do xdotool key BackSpace; done
xdotool type --delay 60 "$name"
typed=$(wait_change typed "$up" 0.02 45 677 320 60)

# "进入游戏": the game screen, the top bar carrying the name.
click 270 852
entered=$(wait_change entered "$typed" 0.3 0 0 540 960)
# The greeting dialog's 确定, then the notice's 关闭.
click 438 608
sleep 0.5
click 455 803
fight=$(wait_change fight "$entered" 0.2 10 200 520 560)

# The bottom tabs: 角色 (second of six) shows the role page.
click 137 920
role=$(wait_change role "$fight" 0.1 10 200 520 560)

# A resize to 720x1100: the canvas scale becomes 1, the tab bar moves to the new
# bottom, and a press on 背包 there must still land on it.
xdotool windowsize --sync "$wid" 720 1100
geometry=$(xdotool getwindowgeometry "$wid" | grep -o '[0-9]*x[0-9]*')
[ "$geometry" = 720x1100 ] || fail "the window is $geometry after the resize"
resized=$(wait_change resized "$role" 0.2 0 0 720 1100)
click 301 1045
bag=$(wait_change bag "$resized" 0.1 10 400 700 500)
echo "real window: screenshots $up $typed $entered $fight $role $resized $bag"

# Asked to quit, the game ends cleanly; the role kept the typed name.
kill -TERM "$gpid"
status=0
wait "$gpid" || status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status"
printf 'settle\nexpect-inactive Canvas/StartGame\nexpect-contains Canvas/Top/nickname %s\n' \
  "$name" >"$work/check.script"
"$game" --headless --seed 1 --device-id real-window-device --data "$work/game" --server "$url" \
  --ca "$work/server/cert.pem" --script "$work/check.script" || fail "the typed name was not kept"
echo "real window: passed"
