#!/bin/sh
# The full crash run: a workstation changing the status of 200 delivery notes in batches on SQLite
# is killed 50 times at random moments; every note must keep one status on all its lines with its
# goods-out bill void exactly when it is, every change logged, and the file must pass the
# integrity check.
# Usage: tests/salelists/crash_statusbatch.sh [build folder] [rounds]
set -e
build=${1:-build}
VORDA_CRASH_ROUNDS=${2:-50} VORDA_TEST_ENGINE=sqlite QT_QPA_PLATFORM=offscreen \
    "$build/tests/salelists/salelists_tests" --gtest_filter=BatchStatusProcesses.*
