# Sourced by scripts/test: no test may skip itself unnoticed. The GoogleTest binaries write their
# results as XML (GTEST_OUTPUT) into one directory per preset; a case reported skipped there fails
# the run unless the README names it under "Skips that scripts/test accepts".
#   skips_output DIR         the GTEST_OUTPUT value that makes the tests write into DIR (made empty)
#   skips_output_wine DIR    the same for test binaries that run under Wine
#   check_skips DIR LABEL    fails, naming them, when a case in DIR's results skipped itself

skips_output() { rm -rf "$1" && mkdir -p "$1" && printf 'xml:%s/' "$(realpath "$1")"; }
skips_output_wine() { rm -rf "$1" && mkdir -p "$1" && printf 'xml:Z:%s\\' "$(realpath "$1" | tr / '\\')"; }

# The cases the README names as accepted skips: `Suite.Case` at the start of each list item that
# follows the line "Skips that scripts/test accepts".
_accepted_skips() {
  awk '/^Skips that scripts\/test accepts/ { list = 1; next }
       list && /^- / { if (match($0, /^- `[^`]+`/)) print substr($0, 4, RLENGTH - 4); next }
       list && /^[^ -]/ { exit }' "$(dirname "${BASH_SOURCE[0]}")/../../README.md"
}

check_skips() {
  local dir=$1 label=$2 file skipped=() name
  local -A accepted=()
  while IFS= read -r name; do [ -n "$name" ] && accepted[$name]=1; done < <(_accepted_skips)
  shopt -s nullglob
  local files=("$dir"/*.xml)
  shopt -u nullglob
  if [ ${#files[@]} -eq 0 ]; then
    echo "check_skips: no test results in $dir ($label): the tests wrote none" >&2
    return 1
  fi
  for file in "${files[@]}"; do
    while IFS= read -r name; do
      [ -n "${accepted[$name]:-}" ] || skipped+=("$name ($(basename "$file" .xml))")
    done < <(tr -d '\r' <"$file" | grep '<testcase .*result="skipped"' |
               sed -E 's/.* name="([^"]*)".* classname="([^"]*)".*/\2.\1/')
  done
  if [ ${#skipped[@]} -gt 0 ]; then
    echo "!! $label: these cases skipped themselves, and the README accepts no such skip:" >&2
    printf '!!   %s\n' "${skipped[@]}" >&2
    return 1
  fi
  echo "$label: no case skipped itself"
}
