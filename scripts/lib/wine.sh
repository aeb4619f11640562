# Sourced by the scripts, and by hand (see the README): one fresh Wine prefix and one X display.
# Sourcing defines the functions below and the variables WINE64 and WINESERVER (and, through
# lib/i386.sh, I386_QEMU_RESERVED_VA and i386_programs_run); it changes nothing else in the shell.
#   wine_up      makes a fresh prefix, starts Xvfb and a persistent wineserver for it, and exports
#                for the programs run next: WINEPREFIX, DISPLAY, WINEDEBUG=-all, LANG=C.UTF-8 (with
#                LC_ALL and LC_CTYPE unset) and QEMU_RESERVED_VA. Called again, it first takes down
#                the prefix it made before. It sets no trap: a script that calls it runs
#                `trap wine_down EXIT` itself.
#   wine_down    stops that wineserver and Xvfb, removes the prefix that wine_up made (never one it
#                did not make, whatever WINEPREFIX names by then), and gives the variables above
#                back the values they had before wine_up.
#   wine64 ...   runs a Windows program in the prefix
#   winpath P    the Windows form (Z:\...) of the Unix path P

# Called by the paths the wine64 package gives them: only the wine package puts these names on PATH.
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# Where Wine's 32-bit half runs through qemu-user, it needs the settings of lib/i386.sh.
. "$(dirname "${BASH_SOURCE[0]}")/i386.sh"

wine64() { "$WINE64" "$@"; }

# The variables wine_up exports, and what they were before it (as `declare -p` gives them back).
_wine_variables=(WINEPREFIX DISPLAY WINEDEBUG LANG LC_ALL LC_CTYPE QEMU_RESERVED_VA)
_wine_saved=()
_wine_prefix=
_wine_xvfb=

wine_up() {
  [ -z "$_wine_prefix" ] || wine_down
  local name
  _wine_saved=()
  for name in "${_wine_variables[@]}"; do
    if [ -n "${!name+set}" ]; then
      _wine_saved+=("$(declare -p "$name" | sed 's/^declare /declare -g /')")
    else
      _wine_saved+=("unset $name")
    fi
  done
  _wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/suite-wine.XXXXXX") || { _wine_prefix=; return 1; }
  export WINEPREFIX=$_wine_prefix
  export WINEDEBUG=-all
  # Wine names Unix files in the character set of the Unix locale: without a UTF-8 locale (a fresh
  # machine's root has none set) no file name with a byte beyond ASCII can be made. C.UTF-8 is
  # always there on Debian; a scenario that needs another locale sets LC_ALL for itself.
  export LANG=C.UTF-8
  unset LC_ALL LC_CTYPE
  export QEMU_RESERVED_VA=$I386_QEMU_RESERVED_VA
  # Xvfb picks a free display itself and writes its number once it accepts connections. A display
  # chosen by looking for lock files could be taken already where those files are not seen (in a
  # chroot, whose abstract sockets are the host's).
  local ready="$_wine_prefix.display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$ready" >/dev/null 2>&1 &
  _wine_xvfb=$!
  for _ in $(seq 100); do
    [ -s "$ready" ] && break
    kill -0 "$_wine_xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$ready" ]; then
    echo "wine.sh: Xvfb did not start" >&2
    rm -f "$ready"
    wine_down
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$ready")"
  rm -f "$ready"
  # Wine checks a file's read-only attribute through the Unix permissions of its wineserver, and
  # root passes those: run by root, the wineserver gives up overriding them, so that a read-only
  # file refuses writing as it does for every other user (and on Windows).
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --bounding-set=-dac_override,-dac_read_search "$WINESERVER" -p
  else
    "$WINESERVER" -p
  fi
  "$WINE64" wineboot -i >/dev/null 2>&1
  # Without this, a dismissed message box lingers for two seconds.
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

wine_down() {
  if [ -n "$_wine_prefix" ]; then
    if [ -d "$_wine_prefix" ]; then
      WINEPREFIX=$_wine_prefix "$WINESERVER" -k >/dev/null 2>&1 || true
      WINEPREFIX=$_wine_prefix "$WINESERVER" -w >/dev/null 2>&1 || true
      rm -rf "$_wine_prefix"
    fi
    _wine_prefix=
  fi
  if [ -n "$_wine_xvfb" ]; then kill "$_wine_xvfb" 2>/dev/null || true; _wine_xvfb=; fi
  local saved
  for saved in "${_wine_saved[@]}"; do eval "$saved"; done
  _wine_saved=()
}

winpath() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }
