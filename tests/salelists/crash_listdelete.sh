#!/bin/sh
# The full crash run: a workstation deleting delivery notes from the bill list on SQLite is killed
# 100 times at random moments; every note must be whole with its goods-out bill or gone with it,
# the orders' quantities as a recount gives them, and the file must pass the integrity check.
# Usage: tests/salelists/crash_listdelete.sh [build folder] [rounds]
set -e
build=${1:-build}
VORDA_CRASH_ROUNDS=${2:-100} VORDA_TEST_ENGINE=sqlite QT_QPA_PLATFORM=offscreen \
    "$build/tests/salelists/salelists_tests" --gtest_filter=ListDeleteCrash.*
