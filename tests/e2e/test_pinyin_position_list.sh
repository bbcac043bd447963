#!/usr/bin/env bash
# Pinyin composed in the empty "列数设置" (ComboBox1) while the once-a-second refresh refills its
# list: the composition and its candidate window outlive two refills, and the first candidate,
# taken afterwards, is the box's text. The text is carried into the editor by the clipboard and
# saved, so the file shows it as GBK bytes. Usage: test_pinyin_position_list.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_pinyin_position_list.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/pinyin.sh"
require_tools Xvfb xdotool
require_pinyin
start_xvfb
start_pinyin

cd "$work"
show_program QT_IM_MODULE=fcitx

resets() { grep -c 'member=Reset' "$work/calls"; }
candidates_shown() { xdotool search --onlyvisible --class fcitx >/dev/null 2>&1; }

# A document, so that the refresh runs and refills the empty box every second.
click 50 220
xdotool type --delay 20 abc
sleep 1.5

click 40 127 # ComboBox1, empty
wait_for pinyin_on || fail "pinyin could not be switched on"
before=$(resets)
xdotool type --delay 50 shuju
wait_for candidates_shown || fail "no candidate window while composing"
sleep 2.5 # two refills and more
candidates_shown || fail "the candidate window closed while composing"
[ "$(resets)" = "$before" ] || fail "the composition was reset while it was open"
xdotool key space
sleep 0.3
candidates_shown && fail "the candidate window stayed open after the commit"
sleep 1.5 # a refill after the commit leaves the text alone too

# The box's text into the editor after "abc", then saved.
xdotool key ctrl+a ctrl+c
click 50 220
xdotool key ctrl+End ctrl+v
save_under_new_name saved.txt

want="61 62 63 ca fd be dd" # abc数据 in GBK
got=$(od -An -tx1 "$work/saved.txt" | xargs)
[ "$got" = "$want" ] || fail "saved bytes $got, expected $want (abc数据)"
echo "PASS"
