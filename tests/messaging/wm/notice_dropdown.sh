#!/usr/bin/env bash
# The notice dialog's user list under a real X server (Xvfb) and window manager (openbox), driven
# with the pointer and the keyboard (xdotool) as a user does: open the list by its arrow, tick one
# user by the box and one by the name, close the list by Escape, by a click outside, by its own
# arrow and by Enter, move the dialog by its title bar, save with Alt+Y. The harness program
# (argument 1) shows the windows and reports what is on the screen (see notice_wm_harness.cpp);
# every step waits for the state it leads to. Screenshots go to VORDA_SCREENSHOT_DIR when set.
set -euo pipefail

harness=$1
source "$(dirname "$0")/../../support/wm_session.sh"

click_at() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove --sync "$x" "$y" click 1
}
click() { click_at "$(centre "$1")"; }

start_x_and_wm
start_harness "$harness"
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
