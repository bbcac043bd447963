#!/usr/bin/env bash
# Starts the program in an X server of its own, checks the caption, and ends it once with the
# exit button and once with the close box: both pause about a second and end with exit code 0.
# Usage: test_start_exit.sh PROGRAM. E2E_SCREENSHOT=file.png keeps a picture of the window.
set -u
program=${1:?usage: test_start_exit.sh PROGRAM}
caption="MovarinSql语句批量更新辅助工具v7.5"

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool python3
start_xvfb

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the program and sets pid and window; prints how long the window took to show.
start_program() {
    local started
    started=$(now_ms)
    "$program" 2>"$work/stderr" &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "MovarinSql" | head -n1)
    [ -n "$window" ] || fail "no window appeared"
    echo "window shown after $(($(now_ms) - started)) ms"
    [ "$(xdotool getwindowname "$window")" = "$caption" ] || fail "caption: $(xdotool getwindowname "$window")"
}

# Waits for the program to end after the exit was asked for at $1 (ms, taken before asking);
# checks the pause and the exit code.
expect_exit_after_pause() {
    local asked=$1 rc
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        fail "the program did not end"
    fi
    wait "$pid"
    rc=$?
    local took=$(($(now_ms) - asked))
    echo "ended with exit code $rc after $took ms"
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    [ "$took" -ge 950 ] || fail "ended without the one-second pause ($took ms)"
}

# Sends WM_DELETE_WINDOW, as a window manager does for the close box.
close_box() {
    python3 - "$1" <<'EOF'
import ctypes, ctypes.util, sys
from ctypes import c_int, c_long, c_ulong, c_void_p, c_char_p

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int),
                ("display", c_void_p), ("window", c_ulong), ("message_type", c_ulong),
                ("format", c_int), ("data", c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", c_long * 24)]

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = c_void_p
x11.XOpenDisplay.argtypes = [c_char_p]
x11.XInternAtom.restype = c_ulong
x11.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x11.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, c_void_p]
x11.XFlush.argtypes = [c_void_p]
x11.XCloseDisplay.argtypes = [c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
EOF
}

# First run: the button "退出" at client (314, 28), 75 x 25. Without a window manager the
# window's position is its client area's.
start_program
if [ -n "${E2E_SCREENSHOT:-}" ] && command -v import >/dev/null; then
    sleep 0.5
    import -window root "$E2E_SCREENSHOT"
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
asked=$(now_ms)
xdotool mousemove --sync $((X + 314 + 37)) $((Y + 28 + 12)) click 1
expect_exit_after_pause "$asked"

# Second run: the close box.
start_program
asked=$(now_ms)
close_box "$window" || fail "could not send the close request"
expect_exit_after_pause "$asked"
echo "PASS"
