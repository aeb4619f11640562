#!/bin/sh
# The WiX kit as a built package holds it: its tables read back with msitools' msiinfo, so that what
# wixl does not validate is checked here.
#   check_wix_kit.sh MSIINFO PACKAGE
#   - the entry's component (32-bit registry view) sits under TARGETDIR, in no 64-bit folder (ICE80);
#   - the entry's commands run cmd.exe and msiexec.exe from the system folder, never by bare name,
#     cmd.exe with /d (no AutoRun command of the user's), and wait for msiexec (start /wait), so that
#     its exit code is cmd's;
#   - " -f" names the Uninstaller's own file, as the NSIS kit does;
#   - InstallLocation and DisplayIcon, as the NSIS kit writes them: the installation directory and
#     the main program (the stand-in product's INSTALLDIR and MainProgram);
#   - a per-user installation stops at a launch condition that says why;
#   - the chaining action (Uninstaller -R) runs on every run but a removal (NOT REMOVE~="ALL"), after
#     WriteRegistryValues and before InstallFinalize, deferred (in the install script, once the entry
#     is written), not impersonated (elevated, as -R needs), synchronous and with its exit code
#     checked. Wine's msiexec cannot show a wrong condition: on a removal it runs the action after
#     the files are gone and carries on, so only the tables tell;
#   - a removal by msiexec itself asks the application to quit (Quitter) before InstallValidate; has
#     the package's own Uninstaller make sure, elevated and before RemoveFiles, that the copy in the
#     Windows directory is the Uninstaller, with its exit code checked; and runs that copy with
#     -cleanup only once the removal is committed (a commit action, elevated, its outcome ignored),
#     or as the script's last step where rollback is disabled (no commit action runs then); never in
#     a major upgrade's removal, nor with NUMIDESKHELPERS_NOCLEANUP; the chaining stays off removals;
#   - the kit's DLL (a PE file) is in the Binary table, and its three immediate steps call it by its
#     entry points: the check of the clean-up's type on every run but a removal, between CostFinalize
#     and InstallValidate, with its outcome checked (it stops a package whose clean-up is no commit
#     action); the removal's start noted before InstallValidate, and the clean-up's result reported
#     after InstallFinalize, both on the clean-up's own condition and with their outcome ignored;
#     the product key reaches the DLL in the property NumiDeskHelpers_ProductKey.
set -eu
msiinfo=$1
package=$2
failed=0
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT

case $package in
  /*) ;;
  *) package=$PWD/$package ;;
esac
# In the scratch folder: msiinfo writes a table's streams (the Binary table's data) into a folder
# named after the table, in the folder it runs in.
for table in Component Registry LaunchCondition CustomAction InstallExecuteSequence Binary Property; do
  if ! (cd "$tables" && "$msiinfo" export "$package" "$table") >"$tables/$table.idt" 2>"$tables/$table.err"; then
    : >"$tables/$table.idt"  # a package without the table: every check on it fails below
  fi
done

fail() {
  echo "check_wix_kit: $*" >&2
  failed=1
}

# The rows below the three header lines, as "column<TAB>column...", without carriage returns.
rows() { tail -n +4 "$tables/$1.idt" | tr -d '\r'; }

directory=$(rows Component | awk -F '\t' '$1 == "NumiDeskHelpers_UninstallEntry" { print $3 }')
[ "$directory" = TARGETDIR ] ||
  fail "the uninstall entry's component is in directory '${directory:-(no such component)}', not TARGETDIR"

command() {
  rows Registry | awk -F '\t' -v name="$1" '$6 == "NumiDeskHelpers_UninstallEntry" && $4 == name { print $5 }'
}
expected_start='"[SystemFolder]cmd.exe" /d /c start "" /wait "[SystemFolder]msiexec.exe" /x [ProductCode]'
expected_tail=' & rem -f"[#NumiDeskHelpers_Uninstaller]"'
for value in "UninstallString:" "QuietUninstallString: /qn"; do
  name=${value%%:*}
  options=${value#*:}
  actual=$(command "$name")
  expected="$expected_start$options$expected_tail"
  [ "$actual" = "$expected" ] || fail "$name is
  $actual
not
  $expected"
done

for value in "InstallLocation:[INSTALLDIR]" "DisplayIcon:[#MainProgram]"; do
  name=${value%%:*}
  expected=${value#*:}
  actual=$(command "$name")
  [ "$actual" = "$expected" ] || fail "$name is '${actual:-(no such value)}', not '$expected'"
done

condition=$(rows LaunchCondition | awk -F '\t' '$1 == "Installed OR ALLUSERS=1" { print $2 }')
case "$condition" in
  *"for all users"*) ;;
  *) fail "no launch condition 'Installed OR ALLUSERS=1' that says the package installs for all users only" ;;
esac

chain=NumiDeskHelpers_Chain
# InstallExecuteSequence: Action, Condition, Sequence.
sequence_of() { rows InstallExecuteSequence | awk -F '\t' -v action="$1" '$1 == action { print $3 }'; }
chain_condition=$(rows InstallExecuteSequence | awk -F '\t' -v action=$chain '$1 == action { print $2 }')
chain_sequence=$(sequence_of $chain)
registry_sequence=$(sequence_of WriteRegistryValues)
finalize_sequence=$(sequence_of InstallFinalize)
if [ -z "$chain_sequence" ]; then
  fail "$chain is not in InstallExecuteSequence"
else
  [ "$chain_condition" = 'NOT REMOVE~="ALL"' ] ||
    fail "$chain runs on the condition '$chain_condition', not 'NOT REMOVE~=\"ALL\"' (every run but a removal)"
  if [ -z "$registry_sequence" ] || [ -z "$finalize_sequence" ]; then
    fail "no WriteRegistryValues or InstallFinalize in InstallExecuteSequence"
  elif [ "$chain_sequence" -le "$registry_sequence" ] || [ "$chain_sequence" -ge "$finalize_sequence" ]; then
    fail "$chain is at $chain_sequence, not between WriteRegistryValues ($registry_sequence) and InstallFinalize ($finalize_sequence)"
  fi
fi
# CustomAction: Action, Type, Source, Target. Type bits: 0x40 return ignored, 0x80 asynchronous,
# 0x100 rollback, 0x200 commit, 0x400 in the install script (deferred), 0x800 without impersonation.
type=$(rows CustomAction | awk -F '\t' -v action=$chain '$1 == action { print $2 }')
if [ -z "$type" ]; then
  fail "no custom action $chain"
else
  [ $((type & 0x400)) -ne 0 ] && [ $((type & 0x300)) -eq 0 ] ||
    fail "$chain (type $type) is not deferred (it would run before the entry is written, or only on rollback or commit)"
  [ $((type & 0x800)) -ne 0 ] || fail "$chain (type $type) is impersonated: -R would run without elevation"
  [ $((type & 0xC0)) -eq 0 ] || fail "$chain (type $type) is not waited for with its exit code checked"
fi


# Action<TAB>Type<TAB>Source<TAB>Target, and Action<TAB>Condition<TAB>Sequence.
action() { rows CustomAction | awk -F '\t' -v name="$1" '$1 == name { print $2 "|" $3 "|" $4 }'; }
step() { rows InstallExecuteSequence | awk -F '\t' -v name="$1" '$1 == name { print $2 "|" $3 }'; }
removal='REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE'
cleanup="$removal AND NOT NUMIDESKHELPERS_NOCLEANUP"
# expect_rows WHAT LOOKUP "NAME|FIELD|..." ...: each named row, as LOOKUP gives it, is as expected.
expect_rows() {
  local what=$1 lookup=$2 expected name actual
  shift 2
  for expected in "$@"; do
    name=${expected%%|*}
    actual="$name|$("$lookup" "$name")"
    [ "$actual" = "$expected" ] || fail "$what is '$actual', not '$expected'"
  done
}
# 51: property set from formatted text; 18: an installed file run; 50: the program a property names.
# 2048: no impersonation; 1024: in the script (deferred); 512 with it: commit, run only once the
# script has succeeded; 64: the outcome ignored.
expect_rows "custom action" action \
    "NumiDeskHelpers_CopyPath|2099|NumiDeskHelpers_Copy|[WindowsFolder]Uninstaller.exe" \
    "NumiDeskHelpers_Quit|2130|NumiDeskHelpers_Quitter|" \
    "NumiDeskHelpers_PlaceCopy|3090|NumiDeskHelpers_Uninstaller|-copy" \
    "NumiDeskHelpers_CleanUp|3698|NumiDeskHelpers_Copy|-cleanup \"[INSTALLDIR]\"" \
    "NumiDeskHelpers_CleanUpWithoutRollback|3186|NumiDeskHelpers_Copy|-cleanup \"[INSTALLDIR]\"" \
    "NumiDeskHelpers_Chain|3090|NumiDeskHelpers_Uninstaller|-R"
expect_rows "sequence row" step \
    "NumiDeskHelpers_CopyPath|$cleanup|1398" \
    "NumiDeskHelpers_Quit|$removal|1399" \
    "NumiDeskHelpers_PlaceCopy|$cleanup|3499" \
    "NumiDeskHelpers_CleanUp|$cleanup AND NOT RollbackDisabled|3601" \
    "NumiDeskHelpers_CleanUpWithoutRollback|$cleanup AND RollbackDisabled|6599" \
    "NumiDeskHelpers_Chain|NOT REMOVE~=\"ALL\"|5001"
# The copy is made sure of while the package's Uninstaller is still installed, before the files go.
remove_files=$(sequence_of RemoveFiles)
place_copy=$(sequence_of NumiDeskHelpers_PlaceCopy)
[ -n "$remove_files" ] && [ -n "$place_copy" ] && [ "$place_copy" -lt "$remove_files" ] ||
  fail "NumiDeskHelpers_PlaceCopy does not run before RemoveFiles (${remove_files:-not in the sequence}), while its program is there"

# The kit's DLL: its Binary row, and its data a PE file (it begins "MZ").
binary=NumiDeskHelpers_Actions
if [ -z "$(rows Binary | awk -F '\t' -v name=$binary '$1 == name { print $1 }')" ]; then
  fail "no Binary row $binary (the kit's DLL)"
elif ! "$msiinfo" extract "$package" "Binary.$binary" >"$tables/dll" 2>/dev/null ||
     [ "$(head -c 2 "$tables/dll")" != MZ ]; then
  fail "the Binary row $binary holds no PE file"
fi
# Its steps: 1 is a DLL function from the Binary table, immediate; 64 its outcome ignored. wixl adds
# 2048 (no impersonation), which means nothing for an immediate action: it is masked off here.
dll_step() {
  local row
  row=$(action "$1")
  [ -n "$row" ] || return 0
  echo "$((${row%%|*} & 2047))|${row#*|}"
}
expect_rows "custom action (type without 2048)" dll_step \
    "NumiDeskHelpers_CheckCleanUp|1|$binary|NumiDeskHelpersCheckCleanUp" \
    "NumiDeskHelpers_RemovalStart|65|$binary|NumiDeskHelpersRemovalStart" \
    "NumiDeskHelpers_ReportCleanUp|65|$binary|NumiDeskHelpersReportCleanUp"
expect_rows "sequence row" step \
    "NumiDeskHelpers_CheckCleanUp|NOT REMOVE~=\"ALL\"|1001" \
    "NumiDeskHelpers_RemovalStart|$cleanup|1397" \
    "NumiDeskHelpers_ReportCleanUp|$cleanup|6602"
# in_order A B ...: each named action comes after the one before it in InstallExecuteSequence.
in_order() {
  local before= at name previous=
  for name in "$@"; do
    at=$(sequence_of "$name")
    if [ -z "$at" ]; then
      fail "$name is not in InstallExecuteSequence"
      return
    fi
    [ -z "$before" ] || [ "$at" -gt "$before" ] || fail "$name ($at) does not come after $previous ($before)"
    before=$at previous=$name
  done
}
in_order CostFinalize NumiDeskHelpers_CheckCleanUp InstallValidate
in_order NumiDeskHelpers_RemovalStart InstallValidate
in_order NumiDeskHelpers_RemovalStart NumiDeskHelpers_CleanUpWithoutRollback InstallFinalize NumiDeskHelpers_ReportCleanUp
product_key=$(rows Property | awk -F '\t' '$1 == "NumiDeskHelpers_ProductKey" { print $2 }')
[ "$product_key" = NumiDeskLite ] ||
  fail "the property NumiDeskHelpers_ProductKey is '${product_key:-(not there)}', not the product key NumiDeskLite"

if [ $failed -eq 0 ]; then
  echo "check_wix_kit: the entry under TARGETDIR, its commands from [SystemFolder] with start /wait and -f" \
       "naming the Uninstaller, InstallLocation and DisplayIcon, the per-machine launch condition," \
       "$chain (type $type) deferred and elevated at $chain_sequence between WriteRegistryValues and" \
       "InstallFinalize on NOT REMOVE~=\"ALL\", the removal's quit, copy and commit clean-up actions," \
       "and the DLL's check, removal start and report"
fi
exit $failed
