#!/usr/bin/env bash
# Runs a test program on a real X server (Xvfb, 1366x768) with a window manager (openbox), on the
# xcb platform: windows are mapped, framed and activated by the manager, and the program may drive
# itself with real pointer and key events through xdotool. Arguments: the program and its own.
# The program's exit status is the script's.
set -euo pipefail

source "$(dirname "$0")/wm_session.sh"
start_x_and_wm

QT_QPA_PLATFORM=xcb "$@"
