#!/usr/bin/env bash
# The submenu "SQL辅助" in the real window: opened by the mouse (a right press, then the pointer
# on its entry) and by the keyboard (Shift+F10, then its access key), its entries change the
# text, the dialog of "每N行合并" answered by keyboard alone, and the saved file holds exactly the
# bytes expected. Usage: test_sql_aid.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_sql_aid.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool
start_xvfb

file=$work/names.txt
printf "O'Neil\r\nBob\r\nO'Neil\r\n" >"$file"
expected=$(printf "O''Neil;Bob\r\n" | od -An -tx1)

# The program's open menus, the newest last: its visible windows other than the main one.
menus() {
    xdotool search --onlyvisible --class movarin-sql 2>/dev/null | grep -vx "$window"
}
open_menus() { menus | wc -l; }
# Moves the pointer there in a few steps, as a hand does: a menu takes a jump into it for no move.
glide_to() { # x y
    local step
    for step in 1 2 3 4; do
        xdotool mousemove --sync $((($1 - 4) + step)) $((($2 - 4) + step))
        sleep 0.1
    done
}
# Moves the pointer to the middle of entry INDEX of COUNT equal entries of the menu window
# (which the geometry describes), a few pixels of frame above and below.
point_at_entry() { # menu index count
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local step=$(((HEIGHT - 8) / $3))
    glide_to $((X + WIDTH / 3)) $((Y + 4 + step * $2 + step / 2))
}

cd "$work"
show_program
open_through_dialog "$file"

# By the mouse: the submenu is the context menu's last entry, its entries in one column below.
xdotool mousemove --sync $((X + 50)) $((Y + 220)) click 3
wait_for test "$(open_menus)" = 1 || fail "the context menu did not open on a right press"
menu=$(menus | tail -n1)
eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
glide_to $((MENU_X + MENU_WIDTH / 3)) $((MENU_Y + MENU_HEIGHT - 14))
wait_for test "$(open_menus)" = 2 || fail "the submenu did not open under the pointer"
point_at_entry "$(menus | tail -n1)" 1 4 # 去重复行
xdotool click 1
wait_for test "$(open_menus)" = 0 || fail "the menus did not close after the entry ran"

# By the keyboard: Shift+F10 opens the menu at the caret, the submenu's key opens it, the
# entry's key runs it.
click 50 220
xdotool key shift+F10
wait_for test "$(open_menus)" = 1 || fail "Shift+F10 did not open the context menu"
xdotool key 5
wait_for test "$(open_menus)" = 2 || fail "the submenu's key did not open it"
xdotool key q # 单引号加倍
wait_for test "$(open_menus)" = 0 || fail "the menus did not close after the entry ran"

# The dialog by keyboard alone: N typed over the selected default, Tab to the separator.
xdotool key shift+F10
wait_for test "$(open_menus)" = 1 || fail "Shift+F10 did not open the context menu again"
xdotool key 5 j
wait_for shown "每N行合并" || fail "the dialog of 每N行合并 did not appear"
xdotool type --delay 50 2
xdotool key Tab
xdotool type --delay 50 ";"
xdotool key Return
wait_for eval '! shown "每N行合并"' || fail "the dialog did not close on Enter"

click 354 187 # 保存内容
wait_for shown "提示" || fail "no report after saving"
xdotool key Return

[ "$(od -An -tx1 "$file")" = "$expected" ] || fail "saved bytes: $(od -c "$file")"
echo "duplicates gone, quotes doubled, lines joined: saved byte for byte"
