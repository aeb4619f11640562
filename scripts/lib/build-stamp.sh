#!/usr/bin/env bash
# Run by the build (target build_stamp): writes what the programs of a dist directory are built
# from, which scripts/release checks and copies into BUILD.txt:
#   commit <sha>               the commit of the sources (SOURCE_COMMIT where there is no git)
#   sources <clean|modified>   whether the working tree differed from it (SOURCE_TREE likewise)
#   epoch <n>                  the SOURCE_DATE_EPOCH stamped into the programs
#   compiler, binutils, mingw-w64 <versions>
# The file is rewritten only when its content changes.
#   build-stamp.sh SOURCE_DIR CXX_COMPILER EPOCH OUTPUT
set -euo pipefail
source_dir=$1 cxx=$2 epoch=$3 output=$4

commit=${SOURCE_COMMIT:-$(git -C "$source_dir" rev-parse HEAD 2>/dev/null || echo unknown)}
if [ -n "${SOURCE_TREE:-}" ]; then
  tree=$SOURCE_TREE
elif [ -n "$(git -C "$source_dir" status --porcelain 2>/dev/null || echo unknown)" ]; then
  tree=modified
else
  tree=clean
fi

# The Debian package a file comes from, and its version, where dpkg knows it.
package_of() {
  local package
  package=$(dpkg-query -S "$(readlink -f "$1")" 2>/dev/null | head -n 1 | cut -d: -f1) || return 0
  [ -n "$package" ] && printf ' (Debian package %s %s)' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
}
triplet=$("$cxx" -dumpmachine)
linker=$(command -v "$triplet-ld")
header=$(printf '#include <_mingw_mac.h>\n' | "$cxx" -x c++ -M - | tr ' \\' '\n\n' | grep '/_mingw_mac\.h$' | head -n 1)
mingw=$(printf '#include <_mingw_mac.h>\n__MINGW64_VERSION_STR\n' | "$cxx" -x c++ -E -P - | tail -n 1 | tr -d '" ')

new=$(mktemp)
trap 'rm -f "$new"' EXIT
{
  echo "commit $commit"
  echo "sources $tree"
  echo "epoch $epoch"
  echo "compiler $("$cxx" --version | head -n 1)$(package_of "$cxx")"
  echo "binutils $("$linker" --version | head -n 1)$(package_of "$linker")"
  echo "mingw-w64 $mingw$(package_of "$header")"
} >"$new"
mkdir -p "$(dirname "$output")"
cmp -s "$new" "$output" 2>/dev/null || cat "$new" >"$output"
