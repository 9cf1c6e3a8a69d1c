# Sourced by the scripts that run a program on a real X server (Xvfb, 1366x768) with a window
# manager (openbox): the program's windows are mapped, framed and activated by the manager, and
# the script or the program drives them with real pointer and key events through xdotool.
# A harness program reports what is on the screen as "name=value" lines in $work/state and takes
# commands from $work/commands; every step waits for the state it leads to. Screenshots go to
# VORDA_SCREENSHOT_DIR when set.

deadline=${VORDA_WM_DEADLINE:-90} # seconds for one step, a last guard on a loaded machine
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/vorda-wm.XXXXXX)
pids=()
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        local part
        for part in "state at the end:state" "harness output:harness.log" "X server:xvfb.log" \
            "window manager:openbox.log"; do
            [ -s "$work/${part#*:}" ] && { echo "--- ${part%%:*}"; cat "$work/${part#*:}"; }
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*"; exit 1; }

# Waits until the test holds, at most the deadline; a gone harness ends the wait at once.
wait_until() {
    local what=$1
    shift
    local end=$((SECONDS + deadline))
    until "$@"; do
        if [ -n "${harness_pid:-}" ] && ! kill -0 "$harness_pid" 2>/dev/null; then
            fail "the harness ended while waiting for: $what"
        fi
        [ "$SECONDS" -lt "$end" ] || fail "no $what after ${deadline}s"
        sleep 0.05
    done
}

value() { sed -n "s/^$1=//p" "$work/state" 2>/dev/null; }
state_is() { [ "$(value "$1")" = "$2" ]; }
wait_state() { wait_until "$1=$2" state_is "$1" "$2"; }

# The centre of a reported rectangle "x y w h", as "X Y".
centre() {
    local x y w h
    read -r x y w h <<<"$(value "$1")"
    [ -n "$h" ] || fail "no place reported for $1"
    echo "$((x + w / 2)) $((y + h / 2))"
}

shot() {
    [ -n "${VORDA_SCREENSHOT_DIR:-}" ] || return 0
    echo "shot $1" >"$work/commands.tmp" && mv "$work/commands.tmp" "$work/commands"
    wait_state shot "$1"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# One try at an X server on a free display with a window manager on it; fails when either ends
# before the manager runs (on a busy machine an X server started beside others can go).
try_x_and_wm() {
    local end=$((SECONDS + deadline)) xvfb wm
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    until test -s "$work/display"; do
        kill -0 "$xvfb" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$end" ] || fail "no X display after ${deadline}s"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    until wm_running; do
        if ! kill -0 "$wm" 2>/dev/null || ! kill -0 "$xvfb" 2>/dev/null; then
            kill "$wm" "$xvfb" 2>/dev/null || true
            wait "$wm" "$xvfb" 2>/dev/null || true
            return 1
        fi
        [ "$SECONDS" -lt "$end" ] || fail "no window manager after ${deadline}s"
        sleep 0.05
    done
}

# An X server on a free display, and a window manager on it; DISPLAY names it.
start_x_and_wm() {
    local attempt
    for attempt in 1 2 3; do
        try_x_and_wm && return 0
        echo "the X server or the window manager ended before it ran (try $attempt):"
        cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null || true
    done
    fail "no X server with a window manager after 3 tries"
}

# Starts the harness (the arguments) on the X server, reporting into $work; harness_pid is it.
start_harness() {
    VORDA_WM_STATE=$work/state VORDA_WM_COMMANDS=$work/commands QT_QPA_PLATFORM=xcb \
        "$@" >"$work/harness.log" 2>&1 &
    harness_pid=$!
    pids+=("$harness_pid")
}
