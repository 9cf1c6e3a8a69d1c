#!/bin/sh
# The full crash run: a workstation saving receipts and opening receivables on SQLite is killed
# 100 times at random moments; every row must have its log entry afterwards and the file must
# pass the integrity check.
# Usage: tests/finance/crash_save.sh [build folder] [rounds]
set -e
build=${1:-build}
VORDA_CRASH_ROUNDS=${2:-100} VORDA_TEST_ENGINE=sqlite QT_QPA_PLATFORM=offscreen \
    "$build/tests/finance/finance_tests" --gtest_filter=FinanceCrash.*
