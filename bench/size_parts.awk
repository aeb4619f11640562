# Reads a GNU ld link map of a program and prints, per part of the program, the bytes its input
# sections contribute (uninitialised data and debug sections not counted):
#   part<TAB>bytes
# The parts group the archive members and objects the linker took in.
function part(object) {
  if (object ~ /\.res$/) return "resources (version information, manifest, icon)"
  if (object ~ /\.obj$/ || object ~ /\.cpp\.obj\)$/) return "our code"
  if (object ~ /libstdc\+\+\.a\((string-inst|sso_string)\.o\)/) return "std::string, as the C++ library instantiates it"
  if (object ~ /libstdc\+\+\.a\((cow-|stdexcept|functexcept|random|snprintf_lite)/) return "the standard exception classes that std::string throws, with their reference-counted strings"
  if (object ~ /libstdc\+\+\.a\(eh_/) return "C++ exception run-time (throw, catch)"
  if (object ~ /libstdc\+\+\.a\(/) return "C++ run-time support (type information, operator new and delete)"
  if (object ~ /libgcc_eh\.a\(/) return "stack unwinder (libgcc_eh)"
  if (object ~ /libpthread\.a\(/) return "POSIX threads (winpthreads), which the unwinder and exception run-time lock with"
  if (object ~ /libgcc\.a\(/) return "compiler helpers (libgcc)"
  if (object ~ /^dll$/ || object ~ /lib(kernel32|user32|advapi32|shell32|msvcrt)\.a\(/) return "import tables"
  return "C run-time start-up (mingw-w64 CRT)"
}
# "0x1a4" as a number (mawk, Debian's default awk, has no strtonum).
function hex(text,    i, value) {
  value = 0
  for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
  return value
}
/Linker script and memory map/ { started = 1; next }
!started { next }
# A section line either holds name, address, size and object, or only the name, with the rest on
# the next line.
/^ \.[^ ]+$/ { pending = $1; next }
{
  if ($1 ~ /^\./ && $2 ~ /^0x/ && $3 ~ /^0x/ && NF >= 4) { section = $1; size = $3; object = $4 }
  else if (pending != "" && $1 ~ /^0x/ && $2 ~ /^0x/ && NF >= 3) { section = pending; size = $2; object = $3 }
  else { pending = ""; next }
  pending = ""
  if (section ~ /^\.(bss|debug|tls\$ZZZ)/ || section ~ /^\.bss/) next
  bytes = hex(size)
  if (bytes == 0) next
  sub(/.*\//, "", object)
  total[part(object)] += bytes
}
END { for (p in total) printf "%s\t%d\n", p, total[p] }
