# Sourced after common.sh by the tests that type Chinese through a real input method: fcitx5 with
# its pinyin engine on a session bus of the test's own, and a record of what the program tells it.

require_pinyin() {
    require_tools fcitx5 dbus-daemon dbus-send dbus-monitor
    compgen -G "/usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so" \
        >/dev/null || skip "fcitx5's Qt 6 frontend is not installed"
    compgen -G "/usr/lib/*/fcitx5/libpinyin.so" >/dev/null || skip "fcitx5's pinyin engine is not installed"
}

fcitx() { # method of fcitx5's controller, arguments
    dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller \
        "org.fcitx.Fcitx.Controller1.$1" "${@:2}" 2>/dev/null
}

# A home and input-method settings of the test's own: pinyin, switched on by the test in the main
# window only, so the save dialog takes a plain file name. The calls the program makes on its
# input context go to $work/calls.
start_pinyin() {
    export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
        XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
    cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=False
ShareInputState=No
CONFIG

    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>/dev/null &
    background+=($!)
    wait_for test -s "$work/bus" || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

    fcitx5 >"$work/fcitx5.log" 2>&1 &
    background+=($!)
    wait_for fcitx CurrentInputMethod >/dev/null ||
        fail "fcitx5 did not start: $(tail -5 "$work/fcitx5.log")"

    dbus-monitor --session "type='method_call',interface='org.fcitx.Fcitx.InputContext1'" \
        >"$work/calls" 2>&1 &
    background+=($!)
    wait_for grep -q NameAcquired "$work/calls" || fail "dbus-monitor did not start"
}

# Switches pinyin on in the focused window.
pinyin_on() {
    fcitx Activate >/dev/null
    fcitx State | grep -q "int32 2" && fcitx CurrentInputMethod | grep -q '"pinyin"'
}
