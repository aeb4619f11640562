#!/bin/sh
# The shipped programs stay within their sizes: a size is a fact of the build, so it is checked here
# rather than measured by a test.
#   check_sizes.sh DIST PROGRAM:LIMIT...   (LIMIT in bytes; PROGRAM.exe, or a file named with its
#                                          extension, such as a DLL)
set -eu
dist=$1
shift
failed=0
for entry in "$@"; do
  program=${entry%%:*}
  limit=${entry#*:}
  case $program in
    *.*) file=$program ;;
    *) file=$program.exe ;;
  esac
  size=$(wc -c <"$dist/$file")
  if [ "$size" -le "$limit" ]; then
    echo "$file: $size bytes (at most $limit)"
  else
    echo "$file: $size bytes, over its limit of $limit by $((size - limit))" >&2
    failed=1
  fi
done
exit $failed
