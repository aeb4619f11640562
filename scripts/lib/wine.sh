# Sourced by the scripts: one fresh Wine prefix and one X display for this run.
#   wine_up      creates the prefix, starts Xvfb and a persistent wineserver
#   wine_down    stops them and removes the prefix (also run on exit)
#   wine64 ...   runs a Windows program in the prefix

# Called by the paths the wine64 package gives them: only the wine package puts these names on PATH.
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# Where Wine's 32-bit half runs through qemu-user, it needs the settings of lib/i386.sh.
. "$(dirname "${BASH_SOURCE[0]}")/i386.sh"

wine64() { "$WINE64" "$@"; }

wine_up() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/suite-wine.XXXXXX")
  export WINEPREFIX
  local display=90
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display"
  trap wine_down EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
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
