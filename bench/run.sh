#!/usr/bin/env bash
# Generates the standard million-line files and prints every figure on each, beside the
# reference tools measured in the same run.
set -euo pipefail
build=${1:-build}
data=$build/bench-data
mkdir -p "$data"

if [ ! -s "$data/ascii.txt" ]; then
    awk 'BEGIN { for (i = 1; i <= 1000000; i++)
        printf "INSERT INTO t VALUES (%07d, '\''name_%06d'\'', %5d);\r\n", i, i % 999983, i % 31337 }' \
        > "$data/ascii.txt"
fi
if [ ! -s "$data/gbk.txt" ]; then
    awk 'BEGIN { split("中文 数据 客户 订单 北京 上海 测试 名称", w, " ");
        for (i = 1; i <= 1000000; i++)
            printf "%07d,%s%s,张三%d,备注：第%d行\r\n", i, w[i % 8 + 1], w[(i * 7) % 8 + 1], i % 97, i }' \
        | iconv -f UTF-8 -t CP936 > "$data/gbk.txt"
fi

seconds() { # the wall time of a shell command, in seconds
    local start end
    start=$(date +%s%N)
    bash -c "$1" > /dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

for f in "$data/ascii.txt" "$data/gbk.txt"; do
    echo "== $(basename "$f") ($(wc -l < "$f") lines, $(( $(stat -c %s "$f") / 1048576 )) MiB)"
    echo "ref_cat $(seconds "cat '$f' > /dev/null")"
    echo "ref_cp $(seconds "cp '$f' '$data/copy.tmp'")"
    echo "ref_sed_prefix $(seconds "sed 's/^/X/' '$f'")"
    echo "ref_iconv $(seconds "iconv -f CP936 -t UTF-16LE '$f'")"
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
    echo "ref_sed_trailing_blanks $(seconds "LC_ALL=C sed 's/[[:space:]]*$//' '$f'")"
    rm -f "$data/copy.tmp"
    # One process per figure, so each peak memory belongs to its figure alone.
    for figure in $("$build/movarin-sql-bench" --list); do
        "$build/movarin-sql-bench" "$f" "$figure" 2>/dev/null |
            awk -v name="$figure" '/^peak_rss_mb/ { print name "_peak_rss_mb " $2; next } { print }'
    done
done
