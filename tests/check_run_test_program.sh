#!/usr/bin/env bash
# tests/run_test_program.sh judges a test program by its summary, and runs failed cases once more
# only when each of them failed on a wait that ran out, with Wine's own client error printed inside
# it. Checked against a stand-in
# program that prints what a GoogleTest program prints, case by case.
#   check_run_test_program.sh PROJECT_DIR
set -uo pipefail
runner=$1/tests/run_test_program.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in: its first run prints $work/first, a run with --gtest_filter prints $work/again; as a
# GoogleTest program does, it ends with 1 when it printed a failed case. Each run's arguments and
# GTEST_OUTPUT go to $work/calls.
cat >"$work/program" <<'EOF'
#!/usr/bin/env bash
dir=$(dirname "$0")
echo "args: $* output: ${GTEST_OUTPUT:-}" >>"$dir/calls"
case "$*" in
  *--gtest_filter=*) printed=$dir/again ;;
  *) printed=$dir/first ;;
esac
cat "$printed"
! grep -q '^\[  FAILED  \]' "$printed"
EOF
chmod +x "$work/program"

summary_passed() { printf '[==========] %s tests from 1 test suite ran. (1 ms total)\n[  PASSED  ] %s tests.\n' "$1" "$1"; }
summary_failed() {
  printf '[==========] %s tests from 1 test suite ran. (1 ms total)\n[  PASSED  ] %s tests.\n' "$1" "$2"
  printf '[  FAILED  ] %s tests, listed below:\n' "$(($1 - $2))"
  shift 2
  printf '[  FAILED  ] %s\n' "$@"
}
ok() { printf '[ RUN      ] %s\n[       OK ] %s (5 ms)\n' "$1" "$1"; }
lost() {
  printf '[ RUN      ] %s\nwine client error:708: write: Bad file descriptor\nx.cpp:1: Failure\n' "$1"
  printf 'Expected equality of these values:\n  code\n    Which is: 259\n  0u\n    Which is: 0\n[  FAILED  ] %s (30000 ms)\n' "$1"
}
# Wine's line while the case ran (printed by a process an earlier case left, say), and a failure of
# another kind than a wait that ran out.
lost_other() {
  printf '[ RUN      ] %s\nwine client error:708: write: Bad file descriptor\nx.cpp:1: Failure\n' "$1"
  printf 'Value of: Removed()\n  Actual: false\nExpected: true\n[  FAILED  ] %s (5 ms)\n' "$1"
}
failed() { printf '[ RUN      ] %s\nx.cpp:1: Failure\n[  FAILED  ] %s (5 ms)\n' "$1" "$1"; }

# check NAME EXPECTED_STATUS EXPECTED_CALLS [EXPECTED_FILTER]: runs the runner on the stand-in.
check() {
  local name=$1 want=$2 calls=$3 filter=${4:-} status
  rm -f "$work/calls"
  GTEST_OUTPUT='xml:Z:\results\' bash "$runner" "$work/program" >"$work/log" 2>&1
  status=$?
  local got_calls
  got_calls=$(wc -l <"$work/calls")
  if [ $((status != 0)) -ne "$want" ] || [ "$got_calls" -ne "$calls" ]; then
    echo "FAILED: $name: exit status $status, $got_calls runs (wanted $([ "$want" = 0 ] && echo pass || echo fail), $calls runs)" >&2
    sed 's/^/  | /' "$work/log" >&2
    failures=$((failures + 1))
    return
  fi
  if [ -n "$filter" ] && ! sed -n 2p "$work/calls" | grep -qF -- "--gtest_filter=$filter output: xml:Z:\\results\\again-"; then
    echo "FAILED: $name: the second run was not only $filter, with results beside the first's:" >&2
    sed 's/^/  | /' "$work/calls" >&2
    failures=$((failures + 1))
    return
  fi
  if [ -n "$filter" ] && ! grep -qx "run_test_program: $(tr ':' '\n' <<<"$filter" | wc -l) cases ran again after Wine lost a connection" "$work/log"; then
    echo "FAILED: $name: no line that counts the cases run again:" >&2
    sed 's/^/  | /' "$work/log" >&2
    failures=$((failures + 1))
    return
  fi
  echo "ok: $name"
}

{ ok A.One; ok A.Two; summary_passed 2; } >"$work/first"
check "a passing program runs once and passes" 0 1

{ ok A.One; lost A.Two; ok A.Three; summary_failed 3 2 A.Two; } >"$work/first"
{ ok A.Two; summary_passed 1; } >"$work/again"
check "a case Wine lost runs again, alone, and passes then" 0 2 A.Two

{ ok A.One; printf '[ RUN      ] T/A.Two/P\nwine client error:708: write: Bad file descriptor\n    Which is: 259\n[  FAILED  ] T/A.Two/P, where GetParam() = P (30000 ms)\n'
  summary_failed 2 1 'T/A.Two/P, where GetParam() = P'; } >"$work/first"
{ ok T/A.Two/P; summary_passed 1; } >"$work/again"
check "a parameterised case Wine lost is named without its parameter" 0 2 T/A.Two/P

{ lost A.One; lost A.Two; summary_failed 2 0 A.One A.Two; } >"$work/first"
{ ok A.One; ok A.Two; summary_passed 2; } >"$work/again"
check "two cases Wine lost run again together" 0 2 A.One:A.Two

{ ok A.One; lost A.Two; summary_failed 2 1 A.Two; } >"$work/first"
{ failed A.Two; summary_failed 1 0 A.Two; } >"$work/again"
check "a case that fails again fails the program" 1 2 A.Two

{ ok A.One; failed A.Two; summary_failed 2 1 A.Two; } >"$work/first"
check "a failure without Wine's error is not run again" 1 1

{ lost A.One; failed A.Two; summary_failed 2 0 A.One A.Two; } >"$work/first"
check "one failure without Wine's error: nothing runs again" 1 1

{ failed A.One; echo 'wine client error:708: write: Bad file descriptor'; ok A.Two; summary_failed 2 1 A.One; } >"$work/first"
check "Wine's error after the failed case does not count for it" 1 1

{ ok A.One; lost_other A.Two; summary_failed 2 1 A.Two; } >"$work/first"
check "Wine's error while a case ran does not count when its failure was no wait that ran out" 1 1

{ ok A.One; printf '[ RUN      ] T/A.Two/P\nwine client error:708: write: Bad file descriptor\nthe run did not end\n'
  printf '[  FAILED  ] T/A.Two/P, where GetParam() = P (30000 ms)\n'; summary_failed 2 1 'T/A.Two/P, where GetParam() = P'; } >"$work/first"
{ ok T/A.Two/P; summary_passed 1; } >"$work/again"
check "a case whose failure says a run did not end runs again" 0 2 T/A.Two/P

{ ok A.One; printf '[ RUN      ] A.Two\nwine client error:708: write: Bad file descriptor\n'; } >"$work/first"
check "a program that ended inside the case Wine lost is not run again" 1 1

{ lost A.One; printf '[ RUN      ] A.Two\n'; } >"$work/first"
check "a program that ended inside a later case is not run again, though Wine lost an earlier one" 1 1

{ ok A.One; } >"$work/first"
check "exit code 0 without a summary fails" 1 1

[ $failures -eq 0 ] || exit 1
