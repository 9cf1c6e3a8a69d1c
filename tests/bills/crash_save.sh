#!/bin/sh
# The full crash run: a workstation saving delivery notes and goods-in bills on SQLite is killed
# 200 times at random moments; every bill must be whole afterwards and the file must pass the
# integrity check.
# Usage: tests/bills/crash_save.sh [build folder] [rounds]
set -e
build=${1:-build}
VORDA_CRASH_ROUNDS=${2:-200} VORDA_TEST_ENGINE=sqlite QT_QPA_PLATFORM=offscreen \
    "$build/tests/bills/bills_tests" --gtest_filter=BillCrash.*
