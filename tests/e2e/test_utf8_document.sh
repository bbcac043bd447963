#!/usr/bin/env bash
# Opens a UTF-8 file of Chinese SQL values in the real window through the open dialog, types a
# column and Chinese content, adds it and saves: the file must hold exactly the UTF-8 bytes
# expected, a character outside the BMP untouched. Usage: test_utf8_document.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_utf8_document.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool
start_xvfb

file=$work/values.sql
printf "insert into t values('中文数据', 1);\nselect '北京上海', '😀';\n" >"$file"
expected=$(printf "insert into t values('新值中文数据', 1);\r\nselect '北京上海', '😀';\r\n" | od -An -tx1)

cd "$work"
show_program
shown() { # a visible window of exactly this title
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

click 351 13 # 打开文件
wait_for shown "打开" || fail "the open dialog did not appear"
xdotool type --delay 5 "$file"
xdotool key Return
wait_for eval '! shown "打开"' || fail "the open dialog did not close"
sleep 1.5 # the refresh finds MaxCol

click 40 127 # ComboBox1: column 23 is the place before 中
xdotool type --delay 20 "23"
click 260 127 # Edit1
xdotool type --delay 50 "新值"
click 354 127 # 增加内容
click 354 187 # 保存内容
wait_for shown "提示" || fail "no report after saving"
xdotool key Return

[ "$(od -An -tx1 "$file")" = "$expected" ] || fail "saved bytes: $(od -c "$file")"
echo "saved as UTF-8, byte for byte"
