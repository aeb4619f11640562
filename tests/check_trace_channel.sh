#!/usr/bin/env bash
# Under Wine, the trace reaches WINEDEBUG=+debugstr without any debugger or monitor: the programs
# write their lines when that channel is on (as the integration guide tells integrators to use it).
#   check_trace_channel.sh PROJECT_DIR DIST_DIR
set -euo pipefail
project=$1 dist=$2
. "$project/scripts/lib/wine.sh"
[ -n "${WINEPREFIX:-}" ] || { echo "no Wine prefix: run under scripts/lib/wine.sh's wine_up" >&2; exit 1; }
output=$(WINEDEBUG=-all,+debugstr wine64 "$dist/Quitter.exe" 2>&1)
echo "$output"
grep -q 'OutputDebugStringA "Quitter: close request: no window of class TUnitConverter32\\n"' <<<"$output" ||
  { echo "Quitter's close-request line did not reach the debugstr channel" >&2; exit 1; }
