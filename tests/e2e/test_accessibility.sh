#!/usr/bin/env bash
# What an assistive-technology client on an AT-SPI bus of the test's own hears of the window:
# the names of the editor and of the figures, the balloon hint as it shows, and a pass of
# "增加内容" over 100, 100,000 and 1,000,000 lines told with the same few events whatever the
# length, its text notice a short sample that holds the inserted content; and on the million
# lines, a letter typed at the end told at its offset in the editor's text, which is a window of
# lines around the caret, not the whole document.
# Usage: test_accessibility.sh PROGRAM.
set -u
program=$(realpath "${1:?usage: test_accessibility.sh PROGRAM}")

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool dbus-daemon
python=/usr/bin/python3 # the system's, which has gi
bus_launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$bus_launcher" ] || skip "at-spi2-core is not installed"
"$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
    2>/dev/null || skip "python3-gi and gir1.2-atspi-2.0 are not installed"
start_xvfb

export HOME=$work XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>/dev/null &
background+=($!)
wait_for test -s "$work/bus" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
"$bus_launcher" --launch-immediately >/dev/null 2>&1 &
background+=($!)

# The client: "listen" writes every event of the program as a line of tab-separated fields
# (type, role, name, detail1, detail2, data, length of data; a notification adds its
# description); "tree" prints the role and name of every object of the program; "editor"
# prints the editor's character count and caret offset and the character before the caret.
cat >"$work/client.py" <<'EOF'
import sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi


def field(value):
    return str(value).replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def describe(obj):
    try:
        return obj.get_role_name(), obj.get_name()
    except Exception:
        return "?", "?"


def listen(out):
    def on_event(event):
        try:
            if event.source.get_application().get_name() != "movarin-sql":
                return
        except Exception:
            return
        role, name = describe(event.source)
        data = event.any_data
        data = data if isinstance(data, str) else ""
        fields = [event.type, role, name, event.detail1, event.detail2, data[:200], len(data)]
        if role == "notification":
            try:
                fields.append(event.source.get_description())
            except Exception:
                fields.append("?")
        out.write("\t".join(field(f) for f in fields) + "\n")
        out.flush()

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:", "window:", "focus:"):
        listener.register(kind)
    print("listening", flush=True)
    Atspi.event_main()


def tree():
    def walk(obj, depth):
        role, name = describe(obj)
        print(f"{role}\t{field(name)}")
        if depth < 12:
            for i in range(obj.get_child_count()):
                child = obj.get_child_at_index(i)
                if child is not None:
                    walk(child, depth + 1)

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "movarin-sql":
            walk(app, 0)


def editor():
    def find(obj, depth):
        if describe(obj) == ("text", "文件内容"):
            return obj
        for i in range(obj.get_child_count() if depth < 12 else 0):
            child = obj.get_child_at_index(i)
            found = child and find(child, depth + 1)
            if found:
                return found

    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    text = next(filter(None, (find(app, 0) for app in apps if app and app.get_name() == "movarin-sql")))
    caret = text.get_caret_offset()
    print(text.get_character_count(), caret, field(text.get_text(caret - 1, caret)), sep="\t")


if sys.argv[1] == "listen":
    listen(open(sys.argv[2], "w", encoding="utf-8"))
elif sys.argv[1] == "editor":
    editor()
else:
    tree()
EOF

"$python" "$work/client.py" listen "$work/events" >"$work/listening" 2>"$work/client.log" &
background+=($!)
wait_for grep -q listening "$work/listening" || fail "the AT-SPI client did not start: $(cat "$work/client.log")"

lines() { # lines COUNT: a file of COUNT lines of 31 characters
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "INSERT INTO t VALUES (%07d);\r\n", i }' \
        >"$work/lines$1.txt"
}

show_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cd "$work"

# The names, read as a client reads them: the editor's, and the figures with their captions.
lines 100000
open_through_dialog "$work/lines100000.txt"
"$python" "$work/client.py" tree >"$work/tree"
for expected in $'text\t文件内容' $'label\t总行数：100000' $'label\t最大列数：32'; do
    grep -qxF "$expected" "$work/tree" || fail "no object \"$expected\" among: $(tr '\t\n' ': ' <"$work/tree")"
done

# The balloon hint over the position list is spoken as a notification, with its text.
click 92 127 # the drop-down button of ComboBox1
wait_for grep -q $'^object:state-changed:showing\tnotification\t温馨提示\t1\t.*注意：如输入多选列' "$work/events" ||
    fail "the hint was not announced: $(grep notification "$work/events")"
xdotool key Escape
sleep 1.5

# Events of the pass: those of the editor and its scroll bars, from the click to the caret's
# notice that ends it; the figures and the position list speak once a second whatever the pass.
pass_events() { # pass_events LINES: the pass's events, one a line
    local before
    [ -s "$work/lines$1.txt" ] || lines "$1"
    open_through_dialog "$work/lines$1.txt"
    click 40 127 # ComboBox1
    xdotool type --delay 20 "2"
    click 260 127 # Edit1
    xdotool type --delay 50 "x"
    before=$(wc -l <"$work/events")
    click 354 127 # 增加内容
    caret_told() { tail -n +$((before + 1)) "$work/events" | grep -q $'^object:text-caret-moved\ttext\t文件内容'; }
    wait_for caret_told || fail "the pass over $1 lines was not told"
    sleep 1
    tail -n +$((before + 1)) "$work/events" | grep -P '^[^\t]+\t(text\t文件内容|scroll bar)\t'
}

for count in 100 100000 1000000; do
    pass_events "$count" >"$work/pass$count"
    echo "a pass over $count lines: $(wc -l <"$work/pass$count") events"
    sed 's/^/  /' "$work/pass$count"
    insert=$(grep -P '^object:text-changed:insert\ttext\t文件内容\t0\t' "$work/pass$count")
    [ -n "$insert" ] || fail "the pass over $count lines was told without its text"
    cut -f6 <<<"$insert" | grep -q '^Ix' || fail "the text told is not the line with its content: $insert"
done
for count in 100 100000; do
    [ "$(cut -f1,2 "$work/pass$count")" = "$(cut -f1,2 "$work/pass1000000")" ] ||
        fail "a pass over $count lines and one over 1,000,000 are told with different events"
done
[ "$(wc -l <"$work/pass1000000")" -le 6 ] || fail "a pass is told with more than a few events"
[ "$(grep -P '^object:text-changed:insert\t' "$work/pass1000000" | cut -f7)" -le 1000 ] ||
    fail "the pass over 1,000,000 lines was told with a long text"

# A letter typed at the end of the million lines: the client is told it at the offset where it
# reads it, in a text of at most about 100,000 characters.
click 150 300 # the editor
xdotool key ctrl+End
sleep 1
before=$(wc -l <"$work/events")
xdotool type "q"
typed() { tail -n +$((before + 1)) "$work/events" | grep -P '^object:text-changed:insert\ttext\t文件内容\t\d+\t1\tq\t'; }
wait_for eval 'typed >/dev/null' || fail "the letter typed was not told: $(tail -n +$((before + 1)) "$work/events")"
sleep 1
IFS=$'\t' read -r count caret letter < <("$python" "$work/client.py" editor)
echo "a letter typed at the end: told at $(typed | cut -f4); the text read has $count characters, the caret at $caret"
[ "$count" -le 100002 ] || fail "the editor's text has $count characters"
[ "$(typed | cut -f4)" = $((caret - 1)) ] && [ "$caret" = "$count" ] && [ "$letter" = q ] ||
    fail "the letter was told at $(typed | cut -f4), but is read before caret $caret of $count: \"$letter\""
echo "PASS"
