#!/bin/sh
# Checks that each named program in a dist directory is a GUI-subsystem PE for the given machine,
# marked Remote Desktop aware (IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0x8000), that imports
# only from KERNEL32, USER32, ADVAPI32, SHELL32 and msvcrt, and that embeds no winpthreads: the
# programs are built with the win32 thread model, whose C++ run-time locks without it. Its link map
# (MAP_DIR/PROGRAM.map) names every archive member the link took in; winpthreads' members are
# libwinpthread*.o of libpthread.a (or libwinpthread.a), and the program itself then carries
# winpthreads' own source paths (".../winpthreads/src/...") in its assertion texts. Nor does a
# program carry the C++ exception run-time: the programs are built without exceptions, and a use
# that still needs them (the library's throwing operator new, a catch) brings the unwinder, the
# members of libgcc_eh.a, and the personality routine, eh_personality.o of libstdc++.a.
# A shipped DLL, named NAME.dll=EXPORT,EXPORT... (the package's custom actions, loaded by Windows
# Installer), is held to the same machine, imports (msi.dll besides), link map and texts; it is a
# DLL, not a GUI program, and exports exactly the named entry points by their plain names: a 32-bit
# __stdcall function left decorated (Name@4) is not found by its name.
# Usage: check_pe.sh OBJDUMP MACHINE(i386|x86-64) DIST_DIR MAP_DIR PROGRAM|NAME.dll=EXPORTS...
set -u
objdump=$1 machine=$2 dist=$3 maps=$4
shift 4
[ $# -gt 0 ] || { echo "no programs named"; exit 1; }
case $machine in
  i386) format=pei-i386 ;;
  x86-64) format=pei-x86-64 ;;
  *) echo "unknown machine $machine"; exit 1 ;;
esac
failed=0
for entry in "$@"; do
  case $entry in
    *.dll=*) name=${entry%%.dll=*} exe="$dist/$name.dll" exports=${entry#*=} kind=dll ;;
    *) name=$entry exe="$dist/$name.exe" exports= kind=program ;;
  esac
  if [ ! -f "$exe" ]; then echo "FAIL $exe: missing"; failed=1; continue; fi
  headers=$("$objdump" -p "$exe") || { echo "FAIL $exe: objdump"; failed=1; continue; }
  bad=0  # this file's own checks
  echo "$headers" | grep -q "file format $format\$" || { echo "FAIL $exe: not $format"; bad=1; }
  if [ $kind = program ]; then
    echo "$headers" | grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' ||
      { echo "FAIL $exe: not the Windows GUI subsystem"; bad=1; }
    characteristics=$(echo "$headers" | sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\).*/\1/p')
    if [ -z "$characteristics" ]; then
      echo "FAIL $exe: no DllCharacteristics found"; bad=1
    elif [ $((0x$characteristics & 0x8000)) -eq 0 ]; then
      echo "FAIL $exe: not Remote Desktop aware (DllCharacteristics $characteristics, link with --tsaware)"; bad=1
    fi
    allowed="KERNEL32.DLL USER32.DLL ADVAPI32.DLL SHELL32.DLL MSVCRT.DLL"
    what="GUI, Remote Desktop aware,"
  else
    # IMAGE_FILE_DLL (0x2000) in the file header's characteristics.
    characteristics=$(echo "$headers" | sed -n 's/^Characteristics[[:space:]]*0x\([0-9a-fA-F]*\).*/\1/p')
    if [ -z "$characteristics" ] || [ $((0x$characteristics & 0x2000)) -eq 0 ]; then
      echo "FAIL $exe: not a DLL (Characteristics ${characteristics:-not found})"; bad=1
    fi
    # The names of the export table, as objdump lists them under "[Ordinal/Name Pointer] Table".
    exported=$(echo "$headers" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
    expected=$(echo "$exports" | tr ',' '\n' | sort)
    [ "$exported" = "$expected" ] ||
      { echo "FAIL $exe exports" $exported "(expected:" $expected")"; bad=1; }
    allowed="KERNEL32.DLL ADVAPI32.DLL MSI.DLL MSVCRT.DLL"
    what="DLL exporting $(echo $expected),"
  fi
  dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
  [ -n "$dlls" ] || { echo "FAIL $exe: no imports found"; bad=1; }
  for dll in $dlls; do
    case " $allowed " in
      *" $dll "*) ;;
      *) echo "FAIL $exe imports $dll"; bad=1 ;;
    esac
  done
  map="$maps/$name.map"
  if [ ! -f "$map" ]; then
    echo "FAIL $exe: no link map $map to tell what it embeds"; bad=1
  else
    pthreads=$(grep -Eo '[^ /]*(libpthread|libwinpthread)[^ ]*\.a\([^)]*\)' "$map" | sort -u)
    [ -z "$pthreads" ] || { echo "FAIL $exe embeds winpthreads (link map):" $pthreads; bad=1; }
    unwinding=$(grep -Eo '[^ /]*(libgcc_eh\.a\([^)]*\)|libstdc\+\+\.a\(eh_personality\.o\))' "$map" | sort -u)
    [ -z "$unwinding" ] || { echo "FAIL $exe embeds the C++ exception run-time (link map):" $unwinding; bad=1; }
  fi
  if grep -aqi 'winpthreads' "$exe"; then echo "FAIL $exe embeds winpthreads (its texts name it)"; bad=1; fi
  if [ $bad -eq 0 ]; then echo "ok $exe: $format, $what no winpthreads, no exception run-time, imports" $dlls; else failed=1; fi
done
exit $failed
