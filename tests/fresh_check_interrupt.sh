#!/usr/bin/env bash
# Interrupts scripts/fresh-check at its worst moments and shows that nothing stays mounted and
# nothing of the host is touched:
#   - Ctrl-C (SIGINT to its process group) right after the mounts;
#   - kill -9 of fresh-check alone right after the mounts (no trap of its own runs);
#   - Ctrl-C during scripts/test in the root (its bootstrap at work there);
#   - kill -9 during scripts/test.
# After each: no mount below the throwaway root, no process left in it, the host's mounts and the
# entries of its /dev as before, and the root removed (after kill -9, which leaves it: its dev/
# holding only the base root's own few entries, so that removing it cannot reach the host's).
# Not part of scripts/test: it needs root and network access, and makes a Debian 12 base root with
# debootstrap once (a few minutes), kept as FRESH_CHECK_BASE (default
# /var/tmp/fresh-check-base.tar) for later runs. Each interruption then takes a minute or two.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "fresh_check_interrupt: needs root" >&2; exit 1; }
base=${FRESH_CHECK_BASE:-/var/tmp/fresh-check-base.tar}
work=$(mktemp -d /var/tmp/fresh-check-interrupt.XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$base" ]; then
  echo "== making the base root $base (debootstrap, once)"
  FRESH_CHECK_KEEP=1 FRESH_CHECK_COMMANDS=true scripts/fresh-check >"$work/base.log" 2>&1 ||
    { cat "$work/base.log" >&2; exit 1; }
  kept=$(sed -n 's/^fresh-check: the root stays at //p' "$work/base.log")
  [ -d "$kept" ] || { cat "$work/base.log" >&2; exit 1; }
  rm -rf "$kept/root/numidesk-helpers"
  tar -C "$kept" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf --one-file-system "$kept"
fi

# What of the host an interruption could touch: its mount points, and the entries of its /dev.
host_state() {
  awk '{ print $5 }' /proc/self/mountinfo | sort
  find /dev -maxdepth 1 -printf '%y %p\n' | sort
}

# The entries of dev/ in the base root (debootstrap makes a few device nodes of its own there).
base_dev() { tar -tf "$base" | sed -n 's|^\./dev/\([^/][^/]*\)/\{0,1\}$|\1|p' | sort; }

failures=0 runs=0
fail() { echo "   FAILED: $*" >&2; failures=$((failures + 1)); }

# interrupt NAME COMMANDS MARKER DELAY HOW: runs fresh-check with COMMANDS in the root, waits for
# MARKER in its output and DELAY seconds more, then interrupts it: HOW is "ctrl-c" or "kill-9".
interrupt() {
  local name=$1 commands=$2 marker=$3 delay=$4 how=$5
  runs=$((runs + 1))
  local log="$work/$runs.log" before="$work/$runs.before" after="$work/$runs.after"
  echo
  echo "== $name"
  host_state >"$before"
  # In a process group of its own, with SIGINT as a terminal would deliver it (a background job of
  # a script has it ignored).
  FRESH_CHECK_BASE=$base FRESH_CHECK_COMMANDS=$commands \
    setsid env --default-signal=INT scripts/fresh-check >"$log" 2>&1 &
  local pid=$! end=$((SECONDS + 900))
  until grep -q -- "$marker" "$log" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $end ]; do sleep 0.2; done
  grep -q -- "$marker" "$log" || { fail "fresh-check never reached: $marker"; tail -n 20 "$log" >&2; kill -KILL "$pid" 2>/dev/null; wait "$pid"; return; }
  sleep "$delay"
  local root
  root=$(sed -n 's/^=== fresh-check: unpacking .* into \(\/var\/tmp\/fresh-check\.[A-Za-z0-9]*\) .*/\1/p' "$log")
  echo "   root: $root; mounted in its namespace: $(grep -c 'mounted in' "$log") time(s); now: $how ($(sed -n 's/^=== fresh-check: \(.*\) ([0-9:]*)$/\1/p' "$log" | tail -n 1) running)"
  case $how in
    ctrl-c) kill -INT -- "-$pid" ;;
    kill-9) kill -KILL "$pid" ;;
  esac
  end=$((SECONDS + 120))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  kill -0 "$pid" 2>/dev/null && fail "fresh-check still runs two minutes after $how"
  local code=0
  wait "$pid" || code=$?
  echo "   fresh-check ended with status $code; its last lines:"
  tail -n 3 "$log" | sed 's/^/     | /'
  # Processes of the namespace end as soon as their first process has.
  local left=() proc
  for _ in $(seq 50); do
    left=()
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && left+=("${proc#/proc/}")
    done
    [ ${#left[@]} -eq 0 ] && break
    sleep 0.2
  done
  [ ${#left[@]} -eq 0 ] && echo "   no process runs in the root" || fail "processes still run in the root: ${left[*]}"
  local mounted
  mounted=$(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts)
  [ -z "$mounted" ] && echo "   nothing is mounted below $root" || fail "still mounted: $mounted"
  host_state >"$after"
  if cmp -s "$before" "$after"; then
    echo "   the host's mount points and /dev entries are as before (/dev/pts and /dev/shm still mounted)"
  else
    fail "the host changed:"; diff "$before" "$after" >&2 || true
  fi
  if [ "$how" = kill-9 ]; then
    if [ -d "$root" ]; then
      if [ "$(ls -A "$root/dev" | sort)" = "$(base_dev)" ]; then
        echo "   the root is left behind, its dev/ the base root's own ($(base_dev | tr '\n' ' ')); removing it"
      else
        fail "$root/dev holds more than the base root's: $(ls -A "$root/dev" | head -n 20 | tr '\n' ' ')"
      fi
      rm -rf --one-file-system "$root"
    fi
  else
    [ ! -e "$root" ] && echo "   the root is removed" || fail "the root $root is still there"
  fi
}

interrupt "Ctrl-C right after the mounts" "sleep 600" "mounted in" 0 ctrl-c
interrupt "kill -9 right after the mounts" "sleep 600" "mounted in" 0 kill-9
interrupt "Ctrl-C during scripts/test" scripts/test "=== fresh-check: scripts/test" 30 ctrl-c
interrupt "kill -9 during scripts/test" scripts/test "=== fresh-check: scripts/test" 30 kill-9

echo
if [ $failures -ne 0 ]; then echo "fresh_check_interrupt: $failures check(s) failed" >&2; exit 1; fi
echo "fresh_check_interrupt: after every interruption nothing stayed mounted and the host was untouched"
