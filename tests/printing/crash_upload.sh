#!/bin/sh
# The full crash run: a workstation uploading print templates on SQLite is killed 100 times at
# random moments; the stored template must be one whole version and its cache file whole or
# absent every time.
# Usage: tests/printing/crash_upload.sh [build folder] [rounds]
set -e
build=${1:-build}
VORDA_CRASH_ROUNDS=${2:-100} VORDA_TEST_ENGINE=sqlite QT_QPA_PLATFORM=offscreen \
    "$build/tests/printing/printing_tests" --gtest_filter=TemplateCrash.*
