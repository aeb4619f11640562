#include "trace.h"

#include <windows.h>

#include "admin_only_win32.h"
#include "trace_policy.h"

namespace trace {

namespace {

const char* program = "";
Recorder recorder = nullptr;
void* recorderContext = nullptr;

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

// The trace file that the machine's policy asks for: opened at the first line, kept open for the
// run, and never when the policy names no sound folder.
enum class File { Unknown, None, Open };
File fileState = File::Unknown;
HANDLE traceFile = INVALID_HANDLE_VALUE;

void WriteLine(bool toFile, const char* a, const char* b = "", const char* c = "", const char* d = "",
               const char* e = "", const char* f = "");

// A refusal of the policy's folder goes only to the debug output: there is no file to write it to.
void Refuse(const char* folder, const char* why, const char* detail = "") {
  WriteLine(false, "trace file: refused \"", folder, "\": ", why, detail);
}

// Whether only administrators may change the folder (admin_only_win32.h). Says why not.
bool OnlyAdministratorsWrite(const char* folder) {
  const admin_only::ChangeVerdict verdict = admin_only::WhoMayChange(folder);
  if (verdict.why != nullptr) Refuse(folder, verdict.why, verdict.detail);
  return verdict.why == nullptr;
}

// Whether the last character of `text` (not merely its last byte: in code page 932 the second byte
// of "表" is that of "\\") is a backslash. Without the heap, as everything the trace does.
bool EndsWithBackslash(const char* text, DWORD length) {
  bool backslash = false;
  for (DWORD i = 0; i < length; ++i) {
    backslash = text[i] == '\\';
    if (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < length) ++i;  // a double-byte character
  }
  return backslash;
}

// An access list that lets administrators and SYSTEM alone read and write, protected from what the
// folder passes on, built on the stack.
struct FileAccess {
  SECURITY_DESCRIPTOR descriptor;
  DWORD list[64];  // the ACL, DWORD-aligned
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  BYTE system[SECURITY_MAX_SID_SIZE];
};

bool MakeFileAccess(FileAccess& access) {
  DWORD size = sizeof(access.administrators);
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, access.administrators, &size)) return false;
  size = sizeof(access.system);
  if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, access.system, &size)) return false;
  const PACL list = reinterpret_cast<PACL>(access.list);
  return InitializeAcl(list, sizeof(access.list), ACL_REVISION) &&
         AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, access.administrators) &&
         AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, access.system) &&
         InitializeSecurityDescriptor(&access.descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&access.descriptor, TRUE, list, FALSE) &&
         SetSecurityDescriptorControl(&access.descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

// Opens the trace file, once, when HKLM\SOFTWARE\Policies\Tessavon\numiDesk (32-bit view) names a
// folder in its value TraceFolder, and that folder is sound. Without the value, says nothing.
void OpenTraceFile() {
  fileState = File::None;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return;
  char folder[MAX_PATH + 1] = {};
  DWORD type = REG_NONE;
  DWORD size = MAX_PATH;
  const LONG read = RegQueryValueExA(key, kPolicyValue, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  (void)RegCloseKey(key);
  if (read == ERROR_FILE_NOT_FOUND) return;
  if (read != ERROR_SUCCESS || type != REG_SZ) {
    Refuse(kPolicyValue, "the value is not a text of at most 259 characters (REG_SZ)");
    return;
  }
  folder[size < MAX_PATH ? size : MAX_PATH] = '\0';
  if (const char* problem = FolderNameProblem(folder)) {
    Refuse(folder, problem);
    return;
  }
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    Refuse(folder, "it cannot be opened, error ", Decimal(GetLastError()));
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Refuse(folder, "it is no folder, or a link to one");
    return;
  }
  if (!OnlyAdministratorsWrite(folder)) return;

  char path[MAX_PATH + 32];
  const DWORD length = Length(folder);
  CopyMemory(path, folder, length);
  DWORD end = length;
  if (!EndsWithBackslash(folder, length)) path[end++] = '\\';
  CopyMemory(path + end, kTraceFileName, Length(kTraceFileName) + 1);
  // The file may hold what callers added to a command line: it is made readable and writable by
  // administrators and SYSTEM alone, whatever the folder passes on to what is made in it.
  FileAccess access;
  if (!MakeFileAccess(access)) {
    Refuse(path, "the trace file's access cannot be made, error ", Decimal(GetLastError()));
    return;
  }
  SECURITY_ATTRIBUTES fileAccess = {sizeof(fileAccess), &access.descriptor, FALSE};
  // Appended to by every program and run, also at the same time: each line is one write at the end.
  traceFile = CreateFileA(path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          &fileAccess, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (traceFile == INVALID_HANDLE_VALUE) {
    Refuse(path, "the trace file cannot be opened, error ", Decimal(GetLastError()));
    return;
  }
  fileState = File::Open;
}

// Two digits, or three, of a time, into `at`.
char* Digits(char* at, unsigned value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + count;
}

void WriteLine(bool toFile, const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
  const bool toDebug = Listened();
  const bool toRecorder = toFile && recorder != nullptr;
  toFile = toFile && fileState == File::Open;
  if (!toDebug && !toFile && !toRecorder) return;
  const char* const parts[] = {program, ": ", a, b, c, d, e, f, "\n"};
  DWORD size = 1;  // the terminating NUL
  for (const char* part : parts) size += Length(part);

  // In the file, each line begins with when and by which process it was written:
  // "2026-12-16 21:40:07.215 pid 1234 ".
  constexpr DWORD kStampSize = 48;
  // Most lines fit on the stack; a longer one (a long path) gets a block of the process heap.
  char local[512 + kStampSize];
  char* stamp = local;
  if (size + kStampSize > sizeof(local)) {
    stamp = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size + kStampSize));
    if (stamp == nullptr) return;  // no line rather than a failure of the program
  }
  char* const line = stamp + kStampSize;
  char* end = line;
  for (const char* part : parts) {
    const DWORD length = Length(part);
    CopyMemory(end, part, length);
    end += length;
  }
  *end = '\0';
  if (toDebug) OutputDebugStringA(line);
  if (toRecorder) {
    end[-1] = '\0';  // without the line end
    recorder(line, recorderContext);
    end[-1] = '\n';
  }
  if (toFile) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[kStampSize];
    char* at = Digits(text, now.wYear, 4);
    *at++ = '-';
    at = Digits(at, now.wMonth, 2);
    *at++ = '-';
    at = Digits(at, now.wDay, 2);
    *at++ = ' ';
    at = Digits(at, now.wHour, 2);
    *at++ = ':';
    at = Digits(at, now.wMinute, 2);
    *at++ = ':';
    at = Digits(at, now.wSecond, 2);
    *at++ = '.';
    at = Digits(at, now.wMilliseconds, 3);
    const Decimal pid(GetCurrentProcessId());
    const char* const stampParts[] = {" pid ", pid, " "};
    for (const char* part : stampParts) {
      const DWORD length = Length(part);
      CopyMemory(at, part, length);
      at += length;
    }
    const DWORD stampLength = static_cast<DWORD>(at - text);
    char* const first = line - stampLength;
    CopyMemory(first, text, stampLength);
    DWORD written = 0;
    (void)WriteFile(traceFile, first, static_cast<DWORD>(end - first), &written, nullptr);  // a lost line changes nothing
  }
  if (stamp != local) (void)HeapFree(GetProcessHeap(), 0, stamp);
}

}  // namespace

void SetProgram(const char* name) { program = name; }

void SetRecorder(Recorder newRecorder, void* context) {
  recorder = newRecorder;
  recorderContext = context;
}

void Line(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
  const DWORD lastError = GetLastError();  // a trace line changes nothing the program sees
  if (fileState == File::Unknown) OpenTraceFile();
  WriteLine(true, a, b, c, d, e, f);
  SetLastError(lastError);
}

Decimal::Decimal(unsigned long value) : start_(sizeof(text_) - 1) {
  text_[start_] = '\0';
  do {
    text_[--start_] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

unsigned long ExitCode(unsigned long code) {
  Line("exit code ", Decimal(code));
  return code;
}

}  // namespace trace
