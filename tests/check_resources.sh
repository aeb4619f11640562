#!/bin/sh
# Checks the resources of each shipped program: version information from the project's version,
# an embedded manifest with the expected execution level, supported Windows versions and UTF-8 as
# the ANSI code page, and an application icon exactly where one is wanted.
# Usage: check_resources.sh WINDRES VERSION DIST_DIR NAME:LEVEL:ICON(0|1)...
set -u
windres=$1 version=$2 dist=$3
shift 3
[ $# -gt 0 ] || { echo "no programs named"; exit 1; }
failed=0
fail() { echo "FAIL $exe: $*"; failed=1; }
for entry in "$@"; do
  name=${entry%%:*} rest=${entry#*:}
  level=${rest%%:*} icon=${rest#*:}
  exe="$dist/$name.exe"
  rc=$("$windres" -i "$exe" -O rc 2>&1) || { fail "no resources ($rc)"; continue; }
  for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" \
               "\"OriginalFilename\", \"$name.exe\"" "\"FileDescription\", \""; do
    echo "$rc" | grep -qF "VALUE $value" || fail "version information lacks $value"
  done
  echo "$rc" | grep -q '^1 24 /\* RT_MANIFEST \*/' || fail "no manifest"
  echo "$rc" | grep -qF "requestedExecutionLevel level=\"\"$level\"\"" || fail "manifest does not ask for $level"
  [ "$(echo "$rc" | grep -c 'supportedOS Id=')" -ge 5 ] || fail "manifest declares too few Windows versions"
  echo "$rc" | grep -qF '>UTF-8</activeCodePage>' || fail "manifest does not ask for UTF-8 as the ANSI code page"
  if echo "$rc" | grep -q 'RT_GROUP_ICON'; then has_icon=1; else has_icon=0; fi
  [ "$has_icon" = "$icon" ] || fail "icon present: $has_icon, wanted: $icon"
  [ $failed -eq 0 ] && echo "ok $exe: version $version, $level, icon $icon"
done
exit $failed
