#!/usr/bin/env bash
# The login window under a real X server (Xvfb) and window manager (openbox), as a user meets it:
# the manager draws a border and no title bar, so no minimise, maximise or close button; the
# window shows its title in its own caption, by which it moves; neither Escape nor the manager's
# close key ends it; its exit button does. The harness program (argument 1) shows the window and
# reports what is on the screen (see login_wm_harness.cpp); every step waits for the state it
# leads to. Screenshots go to VORDA_SCREENSHOT_DIR when set.
set -euo pipefail

harness=$1
source "$(dirname "$0")/../../support/wm_session.sh"

start_x_and_wm
start_harness "$harness"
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
