#!/usr/bin/env bash
# The README's manual recipe is safe to source: sourcing scripts/lib/wine.sh changes no variable
# and no trap of the shell; wine_up exports what it documents and, called again, takes down the
# prefix it made before; wine_down removes only the prefix wine_up made (not one WINEPREFIX names
# by then), stops its Xvfb, and gives every variable back the value it had.
#   check_wine_sh.sh PROJECT_DIR
set -uo pipefail
project=$1
failures=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2" >&2; failures=$((failures + 1)); fi; }

# A shell as a user may have it: its own locale, debug channels and exit trap, no prefix.
export LANG=de_DE.UTF-8 LC_ALL=C WINEDEBUG=+seh
unset WINEPREFIX DISPLAY QEMU_RESERVED_VA LC_CTYPE
trap 'true users-own-trap' EXIT
state() { env | LC_ALL=C sort; trap -p; }
original=$(state)

. "$project/scripts/lib/wine.sh"
check '[ "$(state)" = "$original" ]' "sourcing changes no exported variable and no trap"

wine_up >/dev/null 2>&1 || { echo "FAILED: wine_up" >&2; exit 1; }
first=$WINEPREFIX first_xvfb=$_wine_xvfb
check '[ -d "$first" ] && [ "$LANG" = C.UTF-8 ] && [ -z "${LC_ALL+set}" ] && [ "$WINEDEBUG" = -all ] && [ -n "$DISPLAY" ] &&
       [ "$QEMU_RESERVED_VA" = "$I386_QEMU_RESERVED_VA" ]' "wine_up exports what it documents"
check '[ "$(trap -p EXIT)" = "$(printf "%s\n" "$original" | grep "^trap -- .* EXIT$")" ]' "wine_up leaves the exit trap alone"

wine_up >/dev/null 2>&1 || { echo "FAILED: the second wine_up" >&2; exit 1; }
second=$WINEPREFIX
check '[ ! -e "$first" ] && ! kill -0 "$first_xvfb" 2>/dev/null' "a second wine_up first takes down the prefix and Xvfb of the first"

# A prefix of the user's own, named after wine_up: wine_down must not remove it.
own=$(mktemp -d)
export WINEPREFIX=$own
wine_down
check '[ -d "$own" ]' "wine_down keeps a prefix it did not make"
check '[ ! -e "$second" ]' "wine_down removes the prefix wine_up made"
check '[ "$(state)" = "$original" ]' "wine_down gives every variable back its value"
rm -rf "$own"

[ $failures -eq 0 ] || exit 1
