#!/usr/bin/env bash
# Chinese input through a real input method: fcitx5 with its pinyin engine, in an X server and a
# session bus of the test's own. Pinyin typed into the editor and into "新增内容" and taken with
# its first candidate reaches the saved file as GBK bytes, and the rectangle the input method is
# given for its candidate window is the editor's caret bar, while composing and after the commit.
# Usage: test_input_method.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_input_method.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/pinyin.sh"
require_tools Xvfb xdotool python3
require_pinyin
start_xvfb
start_pinyin

cd "$work"
show_program QT_IM_MODULE=fcitx

# The last cursor rectangle the program gave the input method: x y width height on the screen.
im_rectangle() {
    awk '/member=SetCursorRect/ { n = 4; r = ""; next }
         n > 0 && $1 == "int32" { r = r (r == "" ? "" : " ") $2; if (--n == 0) last = r }
         END { print last }' "$work/calls"
}

# The caret bar on the screen: the pixels of the area x y width height that change while the caret
# blinks, watched for longer than one blink.
caret_bar() {
    python3 - "$@" <<'PYTHON'
import ctypes, ctypes.util, sys, time
from ctypes import POINTER, c_char_p, c_int, c_ubyte, c_uint, c_ulong, c_void_p

class XImage(ctypes.Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int),
                ("data", POINTER(c_ubyte)), ("byte_order", c_int), ("bitmap_unit", c_int),
                ("bitmap_bit_order", c_int), ("bitmap_pad", c_int), ("depth", c_int),
                ("bytes_per_line", c_int), ("bits_per_pixel", c_int)]

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = c_void_p
x11.XOpenDisplay.argtypes = [c_char_p]
x11.XDefaultRootWindow.restype = c_ulong
x11.XDefaultRootWindow.argtypes = [c_void_p]
x11.XGetImage.restype = POINTER(XImage)
x11.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
ZPixmap = 2

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
left, top, width, height = map(int, sys.argv[1:5])

def rows():
    image = x11.XGetImage(display, x11.XDefaultRootWindow(display), left, top, width, height,
                          0xFFFFFFFF, ZPixmap).contents
    stride, size = image.bytes_per_line, image.bits_per_pixel // 8
    data = ctypes.string_at(image.data, stride * height)
    return [data[r * stride:r * stride + width * size] for r in range(height)], size

first, size = rows()
changed = set()
for _ in range(14):
    time.sleep(0.1)
    frame, _ = rows()
    for r in range(height):
        if frame[r] != first[r]:
            changed.update((c, r) for c in range(width)
                           if frame[r][c * size:(c + 1) * size] != first[r][c * size:(c + 1) * size])
if not changed:
    sys.exit("no blinking caret")
xs = [c for c, _ in changed]
ys = [r for _, r in changed]
print(left + min(xs), top + min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
PYTHON
}

# The bar lies in the rectangle's column and within its height; where it crosses a glyph's
# pixels nothing blinks, so it may look shorter than the line.
bar_in_rectangle() { # bar x y w h, rectangle x y w h
    [ $# = 8 ] && [ "$1" = "$5" ] && [ "$3" = "$7" ] && [ "$2" -ge "$6" ] &&
        [ $(($2 + $4)) -le $(($6 + $8)) ] && [ $((2 * $4)) -ge "$8" ]
}

# The editor mFile stands at client (0, 190), 311 x 260.
expect_im_rectangle_at_caret() { # when
    local caret rectangle
    for _ in 1 2 3; do
        caret=$(caret_bar "$X" $((Y + 190)) 311 260)
        rectangle=$(im_rectangle)
        # shellcheck disable=SC2086 # both are lists of four numbers
        bar_in_rectangle $caret $rectangle && return
    done
    fail "$1: the input method's cursor rectangle is ${rectangle:-unset}, the caret bar ${caret:-not found}"
}

click 50 220
wait_for pinyin_on || fail "pinyin could not be switched on"
xdotool type --delay 50 nihao
expect_im_rectangle_at_caret "composing"
xdotool key space
expect_im_rectangle_at_caret "after the commit"

# "新增内容" (Edit1 at client 211, 117); the edge mode "前面" (ComboBox2, two tab stops on, whose
# first item is empty); "增加内容" (317, 115) and "保存内容" (317, 175), which asks for a name.
click 261 127
xdotool type --delay 50 shuju
xdotool key space
sleep 0.3
xdotool key Tab Tab Down Down
sleep 0.3
click 354 127
save_under_new_name saved.txt

want="ca fd be dd c4 e3 ba c3" # 数据你好 in GBK
got=$(od -An -tx1 "$work/saved.txt" | xargs)
[ "$got" = "$want" ] || fail "saved bytes $got, expected $want (数据你好)"
echo "PASS"
