#!/bin/sh
# The shipped programs stay within their sizes: a size is a fact of the build, so it is checked here
# rather than measured by a test.
#   check_sizes.sh DIST PROGRAM:LIMIT...   (LIMIT in bytes)
set -eu
dist=$1
shift
failed=0
for entry in "$@"; do
  program=${entry%%:*}
  limit=${entry#*:}
  size=$(wc -c <"$dist/$program.exe")
  if [ "$size" -le "$limit" ]; then
    echo "$program.exe: $size bytes (at most $limit)"
  else
    echo "$program.exe: $size bytes, over its limit of $limit by $((size - limit))" >&2
    failed=1
  fi
done
exit $failed
