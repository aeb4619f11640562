#include "trace.h"

#include <windows.h>

namespace trace {

namespace {

const char* program = "";

DWORD Length(const char* text) { return static_cast<DWORD>(lstrlenA(text)); }

}  // namespace

void SetProgram(const char* name) { program = name; }

void Line(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
  const DWORD lastError = GetLastError();  // a trace line changes nothing the program sees
  const char* const parts[] = {program, ": ", a, b, c, d, e, f, "\n"};
  DWORD size = 1;  // the terminating NUL
  for (const char* part : parts) size += Length(part);

  // Most lines fit on the stack; a longer one (a long path) gets a block of the process heap.
  char local[512];
  char* line = local;
  if (size > sizeof(local)) {
    line = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
    if (line == nullptr) {  // no line rather than a failure of the program
      SetLastError(lastError);
      return;
    }
  }
  char* end = line;
  for (const char* part : parts) {
    const DWORD length = Length(part);
    CopyMemory(end, part, length);
    end += length;
  }
  *end = '\0';
  OutputDebugStringA(line);
  if (line != local) (void)HeapFree(GetProcessHeap(), 0, line);
  SetLastError(lastError);
}

Decimal::Decimal(unsigned long value) : start_(sizeof(text_) - 1) {
  text_[start_] = '\0';
  do {
    text_[--start_] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

}  // namespace trace
