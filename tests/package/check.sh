#!/usr/bin/env bash
# Checks the built .deb: its dependencies, its files unpacked into a scratch root, and what
# Debian's own checkers say of it (lintian, appstreamcli, desktop-file-validate): any error,
# warning or hint fails.
set -euo pipefail
build=${1:-build}
deb=$(ls -t "$build"/movarin-sql_*.deb | head -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
echo "$(basename "$deb"): $(( $(stat -c %s "$deb") / 1024 )) KiB"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
status=0
for want in libqt6widgets6 qt6-qpa-plugins fonts-wqy-zenhei; do
    grep -q "$want" <<< "$depends" || { echo "missing dependency: $want"; status=1; }
done
doc=usr/share/doc/movarin-sql
for file in usr/bin/movarin-sql usr/share/applications/movarin-sql.desktop \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/movarin-sql.png \
    usr/share/metainfo/com.example.movarin.movarinsql.metainfo.xml \
    usr/share/man/man1/movarin-sql.1.gz $doc/copyright $doc/changelog.Debian.gz; do
    [ -s "$root/$file" ] || { echo "missing file: $file"; status=1; }
done
grep -q '^Categories=Development;Database;$' "$root/usr/share/applications/movarin-sql.desktop" \
    || { echo "desktop entry lacks its categories"; status=1; }

# Runs a checker; it passes only when it succeeds and says nothing beyond the line it prints
# for a clean result.
checker() {
    local clean=$1 output
    shift
    if ! output=$("$@" 2>&1) || [ -n "$(grep -v -x -F -e "$clean" <<< "$output" | grep -v '^$')" ]; then
        echo "$* reports:"
        sed 's/^/  /' <<< "$output"
        status=1
    fi
}
# CI runs as root, which lintian warns about unless allowed.
checker "" lintian --allow-root --fail-on error,warning "$deb"
checker "✔ Validation was successful." appstreamcli validate-tree --no-net --no-color "$root"
checker "" desktop-file-validate "$root/usr/share/applications/movarin-sql.desktop"
[ $status = 0 ] && echo "lintian, appstreamcli and desktop-file-validate: no remarks"
exit $status
