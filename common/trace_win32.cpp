#include "trace.h"

#include <windows.h>

namespace trace {

namespace {

const char* program = "";

DWORD Length(const char* text) { return static_cast<DWORD>(lstrlenA(text)); }

// DebugView, or any other monitor of the debug output, keeps the buffer that OutputDebugStringA
// writes to.
bool MonitorListens() {
  const HANDLE buffer = OpenFileMappingA(FILE_MAP_READ, FALSE, "DBWIN_BUFFER");
  if (buffer == nullptr) return false;
  (void)CloseHandle(buffer);
  return true;
}

// Under Wine, OutputDebugStringA prints the line when its debugstr channel is on for warnings
// (WINEDEBUG=+debugstr). Windows has no such function, and so no such channel.
bool WineChannelListens() {
  struct WineDebugChannel {
    unsigned char flags;
    char name[15];
  };
  using ChannelFlags = unsigned char(__cdecl*)(WineDebugChannel*);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return false;
  const auto channelFlags = reinterpret_cast<ChannelFlags>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "__wine_dbg_get_channel_flags")));
  if (channelFlags == nullptr) return false;
  WineDebugChannel channel = {0xFF, "debugstr"};
  const unsigned char kWarnings = 1 << 2;
  return (channelFlags(&channel) & kWarnings) != 0;
}

// Whether anybody reads the trace. A line nobody reads is not written: OutputDebugStringA raises
// an exception and looks for the monitor's buffer on every call, which costs more than copying a
// small file (about 30 microseconds a line under Wine). A debugger is asked about at every line;
// a monitor or Wine's channel at the first, so a monitor must be running before the program starts.
enum class Readers { Unknown, None, Some };
Readers standingReaders = Readers::Unknown;

bool Listened() {
  if (standingReaders == Readers::Unknown) {
    standingReaders = MonitorListens() || WineChannelListens() ? Readers::Some : Readers::None;
  }
  return standingReaders == Readers::Some || IsDebuggerPresent();
}

}  // namespace

void SetProgram(const char* name) { program = name; }

void Line(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
  const DWORD lastError = GetLastError();  // a trace line changes nothing the program sees
  if (!Listened()) {
    SetLastError(lastError);
    return;
  }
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
