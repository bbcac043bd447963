#!/usr/bin/env bash
# Checks the built .deb: its dependencies, and its files unpacked into a scratch root.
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
for file in usr/bin/movarin-sql usr/share/applications/movarin-sql.desktop \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/movarin-sql.png; do
    [ -s "$root/$file" ] || { echo "missing file: $file"; status=1; }
done
grep -q '^Categories=Development;Database;TextTools;$' "$root/usr/share/applications/movarin-sql.desktop" \
    || { echo "desktop entry lacks its categories"; status=1; }
exit $status
