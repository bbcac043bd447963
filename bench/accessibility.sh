#!/usr/bin/env bash
# CPU time per keystroke typed into the real window, with and without an assistive-technology
# client on the AT-SPI bus, and the CPU time the program still uses after the last key; then,
# with the client, a pass of "增加内容" over the file: how long it takes, the events it is told
# with, and how long the Tab pressed after it takes to reach the client as a focus change; and
# how long the client waits for the editor's whole accessible text (the window of lines around
# the caret that tools see, not the document), as a screen reader asks for it after a letter key
# inserts text (Orca does; it gives up after 0.8 s).
# Usage: accessibility.sh [BUILD_DIR [FILE]]; KEYS keystrokes per run (200).
# Each run: its own X server and session bus, the accessibility bus launched, the file opened
# through the open dialog, the caret put at the start or the end of the file, KEYS letters typed
# by xdotool; CPU from /proc/PID/stat (user + system).
set -euo pipefail
build=${1:-build}
file=$(realpath "${2:-$build/bench-data/ascii.txt}")
program=$(realpath "$build/movarin-sql")
keys=${KEYS:-200}
here=$(cd "$(dirname "$0")" && pwd)
export LANG=C.UTF-8 keys file program here

# The client: reacts to every caret move and text change as a screen reader does, reading the
# caret, the character count and the caret's line (by the call Qt's bridge answers), and notes
# each event as: nanoseconds, type, role:name of its source.
cat > /tmp/movarin-reader.$$.py <<'EOF'
import time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi


def follow(event):
    source = event.source
    try:
        where = "%s:%s" % (source.get_role_name(), source.get_name())
    except Exception:
        where = "?"
    print(time.time_ns(), event.type, where, flush=True)
    try:
        offset = source.get_caret_offset()
        source.get_character_count()
        source.get_text_at_offset(offset, Atspi.TextBoundaryType.LINE_START)
    except Exception:
        pass

listener = Atspi.EventListener.new(follow)
for kind in ("object:text-caret-moved", "object:text-changed",
             "object:property-change:accessible-value", "focus:"):
    listener.register(kind)
Atspi.event_main()
EOF
export reader=/tmp/movarin-reader.$$.py

run() { # run CLIENT(yes/no) WHERE(start/end/pass): prints one result line
    export client=$1 where=$2
    local work
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export work
    DISPLAY=":$(head -n1 "$work/display")" dbus-run-session -- bash -c '
        set -u
        cpu() { awk "{ print \$14 + \$15 }" /proc/$pid/stat; }
        # Waits until the program is idle (the caret blinking aside: at most one clock tick in
        # a second); prints the seconds waited.
        settle() {
            local start=$(date +%s%N) before after
            before=$(cpu)
            for _ in $(seq 120); do
                sleep 1
                after=$(cpu)
                [ $((after - before)) -le 1 ] && break
                before=$after
            done
            awk -v ns=$(( $(date +%s%N) - start )) "BEGIN { printf \"%.1f\", ns / 1e9 - 1 }"
        }
        /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
        sleep 1
        export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
        unset QT_QPA_PLATFORM WAYLAND_DISPLAY
        "$program" >/dev/null 2>&1 &
        pid=$!
        window=$(timeout 30 xdotool search --sync --onlyvisible --name MovarinSql | head -n1)
        xdotool mousemove --window "$window" 351 13 click 1
        dialog=$(timeout 30 xdotool search --sync --onlyvisible --pid $pid --name . | grep -v "^$window$" | head -n1)
        sleep 0.5
        xdotool type --window "$dialog" "$file"
        xdotool key --window "$dialog" Return
        settle >/dev/null
        if [ "$client" = yes ]; then
            /usr/bin/python3 "$reader" > "$work/events" &
            sleep 2
        fi
        if [ "$where" = pass ]; then
            xdotool mousemove --window "$window" 40 127 click 1
            xdotool type --window "$window" --delay 20 2
            xdotool mousemove --window "$window" 260 127 click 1
            xdotool type --window "$window" --delay 50 x
            settle >/dev/null
            since() { tail -n +$((before + 1)) "$work/events"; }
            before=$(wc -l < "$work/events")
            started=$(date +%s%N)
            xdotool mousemove --window "$window" 354 127 click 1
            # The pass ends with the notice of where the caret is; the Tab after it is
            # handled when its focus change reaches the client.
            told() { since | grep -m1 " object:text-caret-moved text:文件内容$"; }
            for _ in $(seq 1200); do told >/dev/null && break; sleep 0.05; done
            ended=$(told | cut -d" " -f1)
            keyed=$(date +%s%N)
            xdotool key --window "$window" Tab
            focused() { since | awk -v k=$keyed "\$1 >= k && \$2 == \"focus:\"" | head -n1; }
            for _ in $(seq 1200); do [ -n "$(focused)" ] && break; sleep 0.05; done
            answered=$(focused | cut -d" " -f1)
            idle=$(settle)
            notices=$(since | grep -cE " (text:文件内容|scroll bar:)$")
            awk -v s=$started -v e=${ended:-0} -v k=$keyed -v a=${answered:-0} -v n=$notices \
                -v all=$(since | wc -l) -v idle="$idle" "BEGIN {
                printf \"reader yes pass  pass_s %.2f  events_told %d (editor and scroll bars; %d in all)  next_key_ms %d  busy_after_s %s\n\",
                    (e - s) / 1e9, n, all, (a - k) / 1e6, idle }"
            kill $pid 2>/dev/null
            kill %1 %2 %3 2>/dev/null || true
            exit
        fi
        if [ "$where" = whole ]; then
            /usr/bin/python3 - <<"PY"
import time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi


def editor(node):
    if node.get_role() == Atspi.Role.TEXT and node.get_name() == "文件内容":
        return node
    for i in range(node.get_child_count()):
        found = editor(node.get_child_at_index(i))
        if found:
            return found


desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
text = next(filter(None, map(editor, apps)))
started = time.time_ns()
characters = len(text.get_text(0, -1))
print("reader yes whole  accessible_text_read_s %.3f  characters %d" %
      ((time.time_ns() - started) / 1e9, characters))
PY
            kill $pid 2>/dev/null
            kill %1 %2 %3 2>/dev/null || true
            exit
        fi
        xdotool mousemove --window "$window" 150 300 click 1
        [ "$where" = end ] && xdotool key --window "$window" ctrl+End || xdotool key --window "$window" ctrl+Home
        settle >/dev/null
        before=$(cpu)
        started=$(date +%s%N)
        xdotool type --delay 20 --window "$window" "$(head -c "$keys" /dev/zero | tr "\0" x)"
        typed=$(date +%s%N)
        after=$(cpu)
        sleep 1
        second=$(cpu)
        idle=$(settle)
        ticks=$(getconf CLK_TCK)
        events=$(cat "$work/events" 2>/dev/null | wc -l)
        awk -v c="$client" -v w="$where" -v k="$keys" -v used=$((after - before)) -v e="$events" \
            -v later=$((second - after)) -v idle="$idle" -v t="$ticks" \
            -v wall=$(( (typed - started) / 1000000 )) "BEGIN {
            printf \"reader %-3s %-5s cpu_per_key_ms %.2f  typing_ms %d  cpu_in_second_after_ms %d  busy_after_s %s  events_seen %d\n\",
                c, w, used * 1000 / t / k, wall, later * 1000 / t, idle, e }"
        kill $pid 2>/dev/null
        kill %1 %2 %3 2>/dev/null || true
    ' 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}

echo "== $(basename "$file"), $keys keystrokes"
for where in start end; do
    run no "$where"
    run yes "$where"
done
echo "== a pass of \"增加内容\" at column 2 over $(basename "$file"), with the client"
run yes pass
echo "== the editor's whole accessible text (its window around the caret) read by the client"
run yes whole
rm -f "$reader"
