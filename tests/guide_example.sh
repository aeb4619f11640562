#!/bin/sh
# Writes the integration guide's NSIS example that holds the text LINE (its whole code block,
# between ```nsis and the closing ```) to OUT, so that the tests build the example as the guide
# prints it. Fails when not exactly one example holds that text.
#   sh tests/guide_example.sh docs/integration.md "RequestExecutionLevel user" product.nsi
set -eu
guide=$1 line=$2 out=$3
awk -v line="$line" -v out="$out" '
  !inside && $0 == "```nsis" { inside = 1; block = ""; holds = 0; next }
  inside && $0 == "```" {
    inside = 0
    if (holds) { found++; example = block }
    next
  }
  inside { block = block $0 "\n"; if (index($0, line)) holds = 1 }
  END {
    if (found != 1) {
      printf "%s: %d NSIS examples hold \"%s\", not one\n", FILENAME, found, line > "/dev/stderr"
      exit 1
    }
    printf "%s", example > out
  }' "$guide"
