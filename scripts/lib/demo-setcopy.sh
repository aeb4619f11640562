# Sourced by scripts/demo after wine_up: shows one Setcopy run in plain words; fails (returns 1)
# when Setcopy did not copy what it should have.
# Needs wine64 and winpath (scripts/lib/wine.sh) and dist/win64/Setcopy.exe; run from the repo root.

demo_setcopy() {
  local root="$WINEPREFIX/drive_c/setcopy-demo"
  local plugins="$root/plugins" target="$root/app"
  rm -rf "$root"
  mkdir -p "$plugins" "$target"

  # Setcopy copies from its own directory, so it sits beside the files it hands out.
  cp dist/win64/Setcopy.exe "$plugins/"
  echo "new spell checker" >"$plugins/spell.plg"
  echo "new unit tables" >"$plugins/units.plg"
  echo "readme, not a plug-in" >"$plugins/readme.txt"
  echo "old spell checker" >"$target/spell.plg"
  echo "old settings" >"$target/settings.ini"

  _demo_setcopy_list() {
    local dir
    for dir in "$plugins" "$target"; do
      printf '  C:\\setcopy-demo\\%s\\\n' "$(basename "$dir")"
      (cd "$dir" && for f in *; do printf '    %-12s %s\n' "$f" "$(
        case "$f" in *.exe) echo "(the program)" ;; *) head -c 40 "$f" ;; esac)"; done)
    done
  }

  printf '\n%s\n' "-- Setcopy: copying the files of one extension into a target directory"
  printf '\n%s\n' "Before:"
  _demo_setcopy_list

  local command='C:\setcopy-demo\plugins\Setcopy.exe C:\setcopy-demo\app\any-name.plg'
  printf '\n%s\n  %s\n' "Running:" "$command"
  printf '%s\n' "(the target's extension .plg selects the files; its directory receives them)"
  local code=0 status=0
  timeout -k 5 60 "$WINE64" 'C:\setcopy-demo\plugins\Setcopy.exe' 'C:\setcopy-demo\app\any-name.plg' || code=$?
  printf '%s\n' "Setcopy ended with exit code $code (it always says 0)."
  [ "$code" -eq 0 ] || status=1

  printf '\n%s\n' "After:"
  _demo_setcopy_list
  if [ "$(cat "$target/spell.plg")" = "new spell checker" ] && [ -f "$target/units.plg" ] &&
     [ ! -e "$target/readme.txt" ] && [ "$(cat "$target/settings.ini")" = "old settings" ]; then
    printf '\n%s\n' "Both .plg files are in C:\\setcopy-demo\\app: spell.plg was overwritten, units.plg is new;"
    printf '%s\n' "readme.txt stayed behind and settings.ini was left alone."
  else
    status=1
  fi
  rm -rf "$root"
  unset -f _demo_setcopy_list
  return $status
}
