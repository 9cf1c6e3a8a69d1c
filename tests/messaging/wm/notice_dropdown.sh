#!/usr/bin/env bash
# The notice dialog's user list under a real X server (Xvfb) and window manager (openbox), driven
# with the pointer and the keyboard (xdotool) as a user does: open the list by its arrow, tick one
# user by the box and one by the name, close the list by Escape, by a click outside, by its own
# arrow and by Enter, move the dialog by its title bar, save with Alt+Y. The harness program
# (argument 1) shows the windows and reports what is on the screen (see notice_wm_harness.cpp);
# every step waits for the state it leads to. Screenshots go to VORDA_SCREENSHOT_DIR when set.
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

click_at() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove --sync "$x" "$y" click 1
}
click() { click_at "$(centre "$1")"; }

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
wait_state list active

click list.sbAddGuige
wait_state dialog active
wait_state dialog.title "公告 【新增】"
click edCaption
wait_state focus edCaption
xdotool type --delay 30 "WM notice"
wait_state edCaption.text "WM notice"

# Open by the arrow; tick 张三 by his box and 李四 by the name.
click edusersDrop
wait_state popup open
shot notice-01-open
click item.张三.box
wait_state item.张三.checked 1
click item.李四.text
wait_state item.李四.checked 1
wait_state edusers.text "[张三,李四]"
shot notice-02-ticked

# Escape closes it, and the keys are the dialog's again.
xdotool key Escape
wait_state popup closed
wait_state focus edusersText

# A click outside closes it: on the text of the notice, which takes that click no further.
click edusersDrop
wait_state popup.opened 2
click edcontent
wait_state popup closed

# Its own arrow closes it and does not open it again; Enter closes it too. Each step is seen in
# order, so a list opened again by the arrow's click would show in the count before the next.
click edusersDrop
wait_state popup.opened 3
click edusersDrop
wait_state popup closed
click edusersText
wait_state popup.opened 4
xdotool key Return
wait_state popup closed
state_is item.张三.checked 1 && state_is item.李四.checked 1 || fail "closing changed the ticks"
shot notice-03-closed

# The window manager has the pointer again: the dialog moves by its title bar. The manager
# frames the dialog on its own time (on a loaded machine, after the steps above): wait for it.
has_title_bar() {
    read -r fx fy fw fh <<<"$(value dialog.frame)"
    read -r gx gy gw gh <<<"$(value dialog.geometry)"
    [ -n "$gy" ] && [ -n "$fy" ] && [ "$gy" -gt "$fy" ]
}
wait_until "title bar around the dialog" has_title_bar
read -r fx fy fw fh <<<"$(value dialog.frame)"
read -r gx gy gw gh <<<"$(value dialog.geometry)"
before=$(value dialog.geometry)
titlebar_y=$((fy + (gy - fy) / 2))
xdotool mousemove --sync $((fx + fw / 3)) "$titlebar_y" mousedown 1
# The manager starts a move once the pointer has gone a few pixels, then follows it.
for step in 1 2 3 4 5 6; do
    xdotool mousemove --sync $((fx + fw / 3 + 10 * step)) $((titlebar_y + 6 * step))
done
xdotool mouseup 1
moved() { [ "$(value dialog.geometry)" != "$before" ]; }
wait_until "the dialog moved" moved
shot notice-04-moved

# Alt+Y saves; the harness then checks what was stored and ends.
xdotool key alt+y
pid=$harness_pid
harness_pid=
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until "the harness to end" ended
wait "$pid" || fail "the harness found the stored notice wrong"
state_is dialog closed || fail "the dialog did not close"
state_is stored "张三,李四" || state_is stored "李四,张三" || fail "stored: $(value stored)"
echo "notice drop-down under a window manager: passed"
