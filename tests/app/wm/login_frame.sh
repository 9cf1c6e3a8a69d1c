#!/usr/bin/env bash
# The login window under a real X server (Xvfb) and window manager (openbox), as a user meets it:
# the manager draws a border and no title bar, so no minimise, maximise or close button; the
# window shows its title in its own caption, by which it moves; neither Escape nor the manager's
# close key ends it; its exit button does. The harness program (argument 1) shows the window and
# reports what is on the screen (see login_wm_harness.cpp); every step waits for the state it
# leads to. Screenshots go to VORDA_SCREENSHOT_DIR when set.
set -euo pipefail

harness=$1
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
        echo "--- state at the end"; cat "$work/state" 2>/dev/null || true
        echo "--- harness output"; cat "$work/harness.log" 2>/dev/null || true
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

# --- an X server on a free display, and a window manager on it
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "X display" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until "window manager" wm_running

# --- the program
VORDA_WM_STATE=$work/state VORDA_WM_COMMANDS=$work/commands QT_QPA_PLATFORM=xcb \
    "$harness" >"$work/harness.log" 2>&1 &
harness_pid=$!
pids+=("$harness_pid")
wait_state login active
win=$(value login.window)

# The manager frames the window on its own time: the frame's edges, left, right, top, bottom.
extents() { xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ','; }
wait_until "a frame around the login window" test -n "$(extents)"
read -r left right top bottom <<<"$(extents)"
# A title bar would make the top edge the tallest: the frame is the same border all round.
[ "$top" -eq "$bottom" ] && [ "$top" -eq "$left" ] && [ "$top" -le 4 ] ||
    fail "the manager drew a title bar (frame edges $left $right $top $bottom)"
shot login-01-frame

# Neither Escape nor the manager's close key ends it. Each key is handled before the pointer
# steps that follow, which the window must still be there for.
xdotool key Escape
xdotool key alt+F4

# The caption moves the window.
before=$(value login.geometry)
read -r cx cy <<<"$(centre lcaption)"
xdotool mousemove --sync "$cx" "$cy" mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove --sync $((cx - 12 * step)) $((cy + 8 * step))
done
xdotool mouseup 1
moved() { [ "$(value login.geometry)" != "$before" ]; }
wait_until "the login window moved" moved
state_is login active || state_is login shown || fail "the login window ended: $(value login)"
shot login-02-moved

# The exit button ends it.
read -r bx by <<<"$(centre btnclose)"
xdotool mousemove --sync "$bx" "$by" click 1
pid=$harness_pid
harness_pid=
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until "the harness to end" ended
wait "$pid" || fail "the login window did not end as exited"
state_is login ended || fail "the login window did not end"
echo "login window under a window manager: passed"
