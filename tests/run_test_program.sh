#!/usr/bin/env bash
# Runs a GoogleTest program for ctest, and passes only when the program says that all its cases ran
# and passed: exit code 0 and, at the end of its output, the summary with as many cases passed (or
# skipped, which scripts/test judges from the XML) as ran, and none failed. Exit code 0 alone is not
# enough: a program that overflows its stack under Wine can end with 0, before any summary.
#
# One exception, and only one: Wine itself sometimes loses a thread's connection to its wineserver
# ("wine client error:...", printed by Wine's ntdll, never by our code); that thread is gone, and
# whatever waited for it waits until the case's limit. Any Wine process may print the line, a
# process left running by an earlier case too, so the line alone says nothing of the case that
# failed. A failed case gets a second run only when its own failure is what a lost connection
# leads to: a wait that ran out (an exit code of 259, STILL_ACTIVE, or a message that something did
# not end in time), with Wine's line printed while the case ran. When every failed case is such a
# case, those cases (and only they) run once more, and the program passes only if they all pass
# then. The first run's failures stay in the output, with a line that says why they ran again, and
# a last line counts them.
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

# The last of each summary line GoogleTest prints at the end of a run, as a number ("" when absent).
count() { tr -d '\r' <"$output" | sed -n "s/$1/\\1/p" | tail -n 1; }

verdict() { echo "run_test_program: $*" >&2; }

# Runs the program (the arguments as given) and judges its output: returns 0 when it passed, else
# prints the verdict and returns 1.
run_and_judge() {
  "$@" 2>&1 | tee "$output"
  local status=${PIPESTATUS[0]} ran passed skipped failed
  ran=$(count '^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from [0-9][0-9]* test suites\{0,1\} ran\..*')
  passed=$(count '^\[  PASSED  \] \([0-9][0-9]*\) tests\{0,1\}\..*')
  skipped=$(count '^\[  SKIPPED \] \([0-9][0-9]*\) tests\{0,1\}, listed below:.*')
  failed=$(count '^\[  FAILED  \] \([0-9][0-9]*\) tests\{0,1\}, listed below:.*')
  [ "$status" -eq 0 ] || { verdict "the test program ended with exit code $status"; return 1; }
  [ -n "$ran" ] && [ -n "$passed" ] ||
    { verdict "the test program ended with exit code 0 but without its summary: it did not finish its run"; return 1; }
  [ -z "$failed" ] || { verdict "the test program reports $failed failed cases, with exit code 0"; return 1; }
  [ "$ran" -gt 0 ] || { verdict "the test program ran no case"; return 1; }
  [ $((passed + ${skipped:-0})) -eq "$ran" ] ||
    { verdict "the test program ran $ran cases but reports $passed passed and ${skipped:-0} skipped"; return 1; }
  return 0
}

run_and_judge "$@" && exit 0

# The cases that failed, each followed by "wine" when Wine's client error was printed while it ran
# and its failure was a wait that ran out.
failures=$(tr -d '\r' <"$output" | awk '
  /^\[ RUN      \] / { name = substr($0, 14); wine = 0; waited = 0; next }
  /wine client error:/ { wine = 1; next }
  /Which is: 259$|STILL_ACTIVE|did not end|still running after|still runs after|timed out/ { waited = 1 }
  /^\[  FAILED  \] .*\([0-9]+ ms\)$/ {
    failed = substr($0, 14); sub(/[ ,].*/, "", failed)
    if (failed == name) print failed (wine && waited ? " wine" : "")
  }')
[ -n "$failures" ] || exit 1
if printf '%s\n' "$failures" | grep -qv ' wine$'; then exit 1; fi
# Only a program that finished its run runs again: its summary must list exactly the cases above.
# One that ended inside a case has no summary, and that case has no FAILED line.
listed=$(tr -d '\r' <"$output" | sed -n 's/^\[  FAILED  \] \([^ ,]*\)\(, where .*\)\{0,1\}$/\1/p' | sort -u)
names=$(printf '%s\n' "$failures" | sed 's/ wine$//')
[ "$listed" = "$(sort -u <<<"$names")" ] || exit 1

filter=$(paste -sd: - <<<"$names")
echo "run_test_program: Wine lost a thread's connection to its wineserver during $filter;" \
     "running only those cases once more" >&2
# The first run's results stay where they are; the second run's go beside them.
if [ -n "${GTEST_OUTPUT:-}" ]; then
  case $GTEST_OUTPUT in
    */ | *\\) GTEST_OUTPUT="${GTEST_OUTPUT}again-$(date +%s%N).xml" ;;
  esac
  export GTEST_OUTPUT
fi
again=$(wc -l <<<"$names")
run_and_judge "$@" "--gtest_filter=$filter" ||
  { echo "run_test_program: $again cases ran again after Wine lost a connection" >&2; exit 1; }
echo "run_test_program: the cases run again all passed" >&2
echo "run_test_program: $again cases ran again after Wine lost a connection" >&2
exit 0
