#!/usr/bin/env bash
# The editor's context menu in the real window, opened three ways: Shift+F10 and the Menu key open
# it at the caret, a right press at the pointer. Each time an entry runs by its access key and the
# saved file shows its effect, byte for byte. Usage: test_context_menu.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_context_menu.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool
start_xvfb

file=$work/lines.txt
printf '中a1\r\n\r\nb2 \r\n \r\n文c3\r\n' >"$file"

cd "$work"
show_program
open_through_dialog "$file"

# The menu is the program's one visible window besides the main window (it has no title).
menu_window() { xdotool search --onlyvisible --class '^movarin-sql$' | grep -vx "$window"; }
menu_shown() { menu_window >/dev/null; }
menu_x() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
    echo "$X"
}

# Opens the menu with the keys after the caret was put at the start of the text and the pointer
# far from it; the menu's left edge must stand at the caret, in the editor's left margin. (Its
# top is the screen's business: the 27 entries do not fit below the caret on this screen.)
open_by_keys() { # keys
    click 150 300
    xdotool key ctrl+Home
    xdotool mousemove --sync 1000 700
    xdotool windowfocus --sync "$window" # the keys go to the focus, not below the pointer
    xdotool key "$1"
    wait_for menu_shown || fail "$1 opened no menu"
    local left
    left=$(menu_x)
    [ "$left" -ge "$X" ] && [ "$left" -le $((X + 12)) ] ||
        fail "$1 opened the menu at x $left, not at the caret (the editor's left edge is $X)"
}

# Runs the entry of the open menu by its access key, saves with "保存内容" and compares.
run_entry_and_save() { # access key, expected bytes (printf format), what
    xdotool key "$1"
    wait_for eval '! menu_shown' || fail "$3: the menu stayed open"
    click 354 187 # 保存内容
    wait_for shown "提示" || fail "$3: no report after saving"
    xdotool key Return
    wait_for eval '! shown "提示"' || fail "$3: the report stayed open"
    [ "$(od -An -tx1 "$file")" = "$(printf "$2" | od -An -tx1)" ] ||
        fail "$3: saved $(od -c "$file")"
    echo "$3: saved as expected"
}

open_by_keys shift+F10
run_entry_and_save e '中a1\r\nb2 \r\n文c3\r\n' "Shift+F10, 去空行(&E)"

open_by_keys Menu
run_entry_and_save g '中a\r\nb \r\n文c\r\n' "Menu key, 去数字(&G)"

# The press opens it, where the pointer is; the release that follows runs nothing.
xdotool mousemove --sync $((X + 150)) $((Y + 300)) mousedown 3
wait_for menu_shown || fail "the right press opened no menu"
[ "$(menu_x)" = $((X + 150)) ] || fail "the right press opened the menu at x $(menu_x), not at the pointer"
xdotool mouseup 3
sleep 0.3
menu_shown || fail "the release closed the menu"
run_entry_and_save h '中\r\n \r\n文\r\n' "right press, 去字母(&H)"
echo "PASS"
