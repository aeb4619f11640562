#!/bin/sh
# Checks that the build compiles each program's resource scripts again when what they include
# changes: the resource compiler reports no dependencies of its own, so each resource object must
# list among its inputs the manifest and its template, the icon and the headers it includes.
# Usage: check_resource_inputs.sh NINJA BINARY_DIR OBJECT=INPUT[,INPUT...]...
# (OBJECT relative to BINARY_DIR, each INPUT a full path)
set -u
ninja=$1 binary=$2
shift 2
[ $# -gt 0 ] || { echo "no resource objects named"; exit 1; }
failed=0
for entry in "$@"; do
  object=${entry%%=*} inputs=${entry#*=}
  query=$("$ninja" -C "$binary" -t query "$object" 2>&1) || { echo "FAIL $object: $query"; failed=1; continue; }
  # The inputs are listed between "input:" and "outputs:", one a line.
  listed=$(echo "$query" | sed -n '/^  input:/,/^  outputs:/p')
  old_ifs=$IFS IFS=','
  for input in $inputs; do
    # Ninja names a file inside the build directory relative to it.
    relative=${input#"$binary"/}
    if echo "$listed" | grep -qxF -e "    | $input" -e "    | $relative"; then
      echo "ok $object: $input"
    else
      echo "FAIL $object: not rebuilt when $input changes"
      failed=1
    fi
  done
  IFS=$old_ifs
done
exit $failed
