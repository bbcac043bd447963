#!/usr/bin/env bash
# Opens a UTF-16LE export with its byte-order mark (TAB-separated Chinese, CR LF, a cut last unit)
# in the real window, adds content at a column and saves: the file must be UTF-16LE again, byte
# for byte as expected, the odd last byte kept. Usage: test_utf16_document.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_utf16_document.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool iconv
start_xvfb

utf16() { # the mark, then stdin as UTF-16LE
    printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE
}
file=$work/export.txt
{ printf '编号\t姓名\r\n1\t王五\r\n' | utf16; printf 'A'; } >"$file"
expected=$({ printf '编号新\t姓名\r\n1\t新王五\r\n' | utf16; printf 'A'; } | od -An -tx1)

cd "$work"
show_program
open_through_dialog "$file"
add_at_column_and_save 3 新 # column 3: the TAB of the first line, 王 of the second

[ "$(od -An -tx1 "$file")" = "$expected" ] || fail "saved bytes: $(od -An -tx1 "$file")"
echo "saved as UTF-16LE, byte for byte"
