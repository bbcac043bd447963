# Sourced by the end-to-end tests: tool checks, a scratch folder, and an X server of the test's
# own. The processes a test starts in the background go into `background`; they end with the test.

# 77 is ctest's skip code. In CI everything is installed, so a skip there is a failure.
skip() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $* (CI installs everything a test needs)"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

require_tools() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

work=$(mktemp -d)
background=()
cleanup() {
    local i
    for ((i = ${#background[@]} - 1; i >= 0; i--)); do
        kill "${background[i]}" 2>/dev/null && wait "${background[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && sed 's/^/  program: /' "$work/stderr"
    exit 1
}

# Waits up to about twenty seconds for the command to succeed.
wait_for() {
    local _
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Xvfb picks a free display itself and names it once it accepts clients.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    background+=($!)
    wait_for test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    export LANG=C.UTF-8
}

# Starts $program in the background (VAR=value words first set its environment), waits for its
# window and focuses it; sets window and the window's client position X, Y.
show_program() {
    env "$@" "$program" 2>"$work/stderr" &
    background+=($!)
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "MovarinSql" | head -n1)
    [ -n "$window" ] || fail "no window appeared"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool windowfocus --sync "$window"
}

# A left click at client x, y of the window.
click() {
    xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
    sleep 0.3
}

shown() { # a visible window of exactly this title
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Opens the file through the open dialog and waits for the refresh to find MaxCol.
open_through_dialog() {
    click 351 13 # 打开文件
    wait_for shown "打开" || fail "the open dialog did not appear"
    xdotool type --delay 5 "$1"
    xdotool key Return
    wait_for eval '! shown "打开"' || fail "the open dialog did not close"
    sleep 1.5
}

# Types the column list and the content, adds the content and saves, confirming the report.
add_at_column_and_save() { # columns content
    click 40 127 # ComboBox1
    xdotool type --delay 20 "$1"
    click 260 127 # Edit1
    xdotool type --delay 50 "$2"
    click 354 127 # 增加内容
    click 354 187 # 保存内容
    wait_for shown "提示" || fail "no report after saving"
    xdotool key Return
}

# Saves with "保存内容" when no file was loaded: the save dialog asks for a name, taken in the
# test's folder.
save_under_new_name() { # name
    click 354 187 # 保存内容
    timeout 10 xdotool search --sync --onlyvisible --name "另存为" >/dev/null || fail "no save dialog"
    sleep 0.5
    xdotool type --delay 50 "$1"
    xdotool key Return
    wait_for test -s "$work/$1" || fail "nothing saved"
}
