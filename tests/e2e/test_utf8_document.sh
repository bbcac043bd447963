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
open_through_dialog "$file"
add_at_column_and_save 23 新值 # column 23 is the place before 中

[ "$(od -An -tx1 "$file")" = "$expected" ] || fail "saved bytes: $(od -c "$file")"
echo "saved as UTF-8, byte for byte"
