#!/usr/bin/env bash
# Runs a test program on a real X server (Xvfb, 1366x768) with a window manager (openbox), on the
# xcb platform: windows are mapped, framed and activated by the manager, and the program may drive
# itself with real pointer and key events through xdotool. Arguments: the program and its own.
# The program's exit status is the script's.
set -euo pipefail

deadline=${VORDA_WM_DEADLINE:-90} # seconds to wait for the server and the manager: a last guard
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
        echo "--- X server"; cat "$work/xvfb.log" 2>/dev/null || true
        echo "--- window manager"; cat "$work/openbox.log" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

wait_until() {
    local what=$1
    shift
    local end=$((SECONDS + deadline))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || { echo "FAILED: no $what after ${deadline}s"; exit 1; }
        sleep 0.05
    done
}

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "X display" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until "window manager" wm_running

QT_QPA_PLATFORM=xcb "$@"
