#!/usr/bin/env bash
# Runs a GoogleTest program for ctest, and passes only when the program says that all its cases ran
# and passed: exit code 0 and, at the end of its output, the summary with as many cases passed (or
# skipped, which scripts/test judges from the XML) as ran, and none failed. Exit code 0 alone is not
# enough: a program that overflows its stack under Wine can end with 0, before any summary.
#   run_test_program.sh [EMULATOR] PROGRAM [ARGUMENT...]
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
# Run by root, the program and every Wine process it starts lose the permission override, as the
# wineserver does (scripts/lib/wine.sh): a read-only file is then read-only to them too, on any
# machine, whichever process opens it.
if [ "$(id -u)" -eq 0 ]; then
  set -- setpriv --bounding-set=-dac_override,-dac_read_search "$@"
fi
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}

# The last of each summary line GoogleTest prints at the end of a run, as a number ("" when absent).
count() { tr -d '\r' <"$output" | sed -n "s/$1/\\1/p" | tail -n 1; }
ran=$(count '^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from [0-9][0-9]* test suites\{0,1\} ran\..*')
passed=$(count '^\[  PASSED  \] \([0-9][0-9]*\) tests\{0,1\}\..*')
skipped=$(count '^\[  SKIPPED \] \([0-9][0-9]*\) tests\{0,1\}, listed below:.*')
failed=$(count '^\[  FAILED  \] \([0-9][0-9]*\) tests\{0,1\}, listed below:.*')

verdict() { echo "run_test_program: $*" >&2; exit 1; }
[ "$status" -eq 0 ] || verdict "the test program ended with exit code $status"
[ -n "$ran" ] && [ -n "$passed" ] ||
  verdict "the test program ended with exit code 0 but without its summary: it did not finish its run"
[ -z "$failed" ] || verdict "the test program reports $failed failed cases, with exit code 0"
[ "$ran" -gt 0 ] || verdict "the test program ran no case"
[ $((passed + ${skipped:-0})) -eq "$ran" ] ||
  verdict "the test program ran $ran cases but reports $passed passed and ${skipped:-0} skipped"
exit 0
