#!/usr/bin/env bash
# Generates the input shapes and prints every figure on each, beside the reference tools
# measured in the same run on the same file. FIGURE_TIMEOUT (seconds) ends a figure that hangs.
set -euo pipefail
build=${1:-build}
data=$build/bench-data
timeout_seconds=${FIGURE_TIMEOUT:-300}
mkdir -p "$data"

shape() { # shape NAME COMMAND: the file made by COMMAND, once
    [ -s "$data/$1" ] && return
    bash -c "$2" > "$data/$1.part"
    mv "$data/$1.part" "$data/$1"
}
shape ascii.txt "awk 'BEGIN { for (i = 1; i <= 1000000; i++)
    printf \"INSERT INTO t VALUES (%07d, '\''name_%06d'\'', %5d);\r\n\", i, i % 999983, i % 31337 }'"
chinese="awk 'BEGIN { split(\"中文 数据 客户 订单 北京 上海 测试 名称\", w, \" \");
    for (i = 1; i <= 1000000; i++)
        printf \"%07d,%s%s,张三%d,备注：第%d行\r\n\", i, w[i % 8 + 1], w[(i * 7) % 8 + 1], i % 97, i }'"
shape gbk.txt "$chinese | iconv -f UTF-8 -t CP936"
# The same lines as a UTF-8 document.
shape utf8.txt "$chinese"
# The same lines as an Excel "Unicode text" export: UTF-16LE with its mark.
shape utf16le.txt "printf '\\xff\\xfe'; $chinese | iconv -f UTF-8 -t UTF-16LE"
# GBK lines that also hold GB18030's four-byte characters (𠀀 beyond the BMP, 㐀 inside it).
shape gb18030.txt "$chinese | sed 's/张三/张𠀀㐀/' | iconv -f UTF-8 -t GB18030"
shape empty_lines.txt "yes \$'\r' | head -n 10000000"
# Extended INSERT lines as a database dump writes them: five lines of 20 MB.
shape long_lines.txt "for l in 1 2 3 4 5; do
    printf 'INSERT INTO t VALUES '
    yes \"(1234567,'name_123456',  123)\" | head -n 720000 | paste -sd, | head -c 20971480
    printf ';\r\n'
done"
shape one_line.txt "yes \"(1234567,'name_123456',  123),\" | tr -d '\n' | head -c 104857600"
# A SQL Server script: every other line is the batch separator.
shape half_go.txt "awk 'BEGIN { for (i = 1; i <= 500000; i++)
    printf \"UPDATE t SET v = %d WHERE id = %d;  \r\nGO\r\n\", i % 31337, i }'"

seconds() { # the wall time of a shell command, in seconds
    local start end
    start=$(date +%s%N)
    bash -c "$1" > /dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

for f in "$data"/ascii.txt "$data"/gbk.txt "$data"/utf8.txt "$data"/utf16le.txt \
    "$data"/gb18030.txt "$data"/empty_lines.txt \
    "$data"/long_lines.txt "$data"/one_line.txt "$data"/half_go.txt; do
    echo "== $(basename "$f") ($(wc -l < "$f") line breaks, $(( $(stat -c %s "$f") / 1048576 )) MiB)"
    echo "ref_cat $(seconds "cat '$f' > /dev/null")"
    echo "ref_cp $(seconds "cp '$f' '$data/copy.tmp'")"
    echo "ref_sed_prefix $(seconds "sed 's/^/X/' '$f'")"
    from=CP936
    if [[ $f == *utf8.txt ]]; then from=UTF-8; fi
    if [[ $f == *utf16le.txt ]]; then from=UTF-16; fi
    if [[ $f == *gb18030.txt ]]; then from=GB18030; fi
    echo "ref_iconv $(seconds "iconv -f $from -t UTF-16LE '$f'")"
    echo "ref_awk_two_columns $(seconds "awk '{print \"X\" substr(\$0,1,9) \"X\" substr(\$0,10)}' '$f'")"
    echo "ref_awk_pad $(seconds "awk 'NR==FNR { if (length(\$0) > m) m = length(\$0); next }
        { s = \$0; while (length(s) < m) s = \"0\" s; print s }' '$f' '$f'")"
    # The nearest sed equivalents of the context menu's commands.
    echo "ref_sed_blank_lines $(seconds "LC_ALL=C sed '/^[[:space:]]*\r\?$/d' '$f'")"
    echo "ref_sed_spaces $(seconds "LC_ALL=C sed 's/ //g; s/\xA1\xA1//g' '$f'")"
    echo "ref_sed_digits $(seconds "LC_ALL=C sed 's/[0-9]//g' '$f'")"
    echo "ref_sed_capitalize $(seconds "LC_ALL=C sed 's/.*/\L&/; s/\(^\| \)\([a-z]\)/\1\u\2/g' '$f'")"
    echo "ref_sed_number_lines $(seconds "LC_ALL=C sed = '$f' | LC_ALL=C sed 'N;s/\n/ /'")"
    echo "ref_sed_replace_all $(seconds "LC_ALL=C sed 's/INSERT/REPLACE/g' '$f'")"
    echo "ref_sed_statistics $(seconds "LC_ALL=C sed 's/[^!-~]//g' '$f' | wc -c")"
    echo "ref_sed_trailing_blanks $(seconds "LC_ALL=C sed 's/[ \t]*\r$//' '$f'")"
    # ... and of the SQL steps, on the whole text with the dialog's defaults.
    echo "ref_sed_double_quotes $(seconds "LC_ALL=C sed \"s/'/''/g\" '$f'")"
    echo "ref_awk_remove_duplicates $(seconds "LC_ALL=C awk '!seen[\$0]++' '$f'")"
    echo "ref_awk_join_every_n $(seconds "LC_ALL=C awk -v RS='\r\n' 'ORS = NR % 1000 ? \",\" : \"\r\n\"' '$f'")"
    echo "ref_awk_insert_every_n $(seconds "LC_ALL=C awk -v RS='\r\n' -v ORS='\r\n' '{ print } NR % 1000 == 0 { print \"GO\" }' '$f'")"
    rm -f "$data/copy.tmp"
    # One process per figure, so each peak memory belongs to its figure alone.
    for figure in $("$build/movarin-sql-bench" --list); do
        timeout "$timeout_seconds" "$build/movarin-sql-bench" "$f" "$figure" 2>/dev/null |
            awk -v name="$figure" '/^peak_rss_mb/ { print name "_peak_rss_mb " $2; next } { print }' ||
            echo "$figure not done after ${timeout_seconds} s"
    done
done
