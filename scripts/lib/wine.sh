# Sourced by the scripts: one fresh Wine prefix and one X display for this run.
#   wine_up      creates the prefix, starts Xvfb and a persistent wineserver
#   wine_down    stops them and removes the prefix (also run on exit)
#   wine64 ...   runs a Windows program in the prefix

# Called by the paths the wine64 package gives them: only the wine package puts these names on PATH.
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# Wine names Unix files in the character set of the Unix locale: without a UTF-8 locale (a fresh
# machine's root has none set) no file name with a byte beyond ASCII can be made. C.UTF-8 is always
# there on Debian; a scenario that needs another locale sets LC_ALL for itself.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
# Where Wine's 32-bit half runs through qemu-user, it needs the settings of lib/i386.sh.
. "$(dirname "${BASH_SOURCE[0]}")/i386.sh"

wine64() { "$WINE64" "$@"; }

wine_up() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/suite-wine.XXXXXX")
  export WINEPREFIX
  # Xvfb picks a free display itself and writes its number once it accepts connections. A display
  # chosen by looking for lock files could be taken already where those files are not seen (in a
  # chroot, whose abstract sockets are the host's).
  local ready="$WINEPREFIX.display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$ready" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap wine_down EXIT
  for _ in $(seq 100); do
    [ -s "$ready" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$ready" ] || { echo "wine.sh: Xvfb did not start" >&2; rm -f "$ready"; return 1; }
  export DISPLAY=":$(head -n 1 "$ready")"
  rm -f "$ready"
  "$WINESERVER" -p
  "$WINE64" wineboot -i >/dev/null 2>&1
  # Without this, a dismissed message box lingers for two seconds.
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

wine_down() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; XVFB_PID=; fi
}

# The Windows form (Z:\...) of a Unix path, for command lines and registry values.
winpath() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }
