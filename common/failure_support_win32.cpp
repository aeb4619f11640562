#include "failure_support_win32.h"

#include "trace.h"

namespace failure {

namespace {

constexpr SIZE_T kReportStackSize = 1024 * 1024;
// Stack kept aside for handling an overflow, where Windows honours it.
constexpr ULONG kStackGuarantee = 64 * 1024;

struct Guarded {
  int (*body)();
  ReportFunction report;
  int result;
  bool returned;
};
Guarded g_guarded;

struct PendingReport {
  EXCEPTION_RECORD record;
  ReportFunction report;
};
PendingReport g_pending;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  ReportFailure(*pointers->ExceptionRecord, g_guarded.report);
}

DWORD WINAPI RunBody(void*) {
  ULONG guarantee = kStackGuarantee;
  (void)SetThreadStackGuarantee(&guarantee);  // not every system honours it; the waiting thread covers that
  g_guarded.result = g_guarded.body();
  g_guarded.returned = true;
  return 0;
}

DWORD WINAPI ReportOnOwnStack(void*) {
  g_pending.report(g_pending.record);
  return 1;  // not reached: a report ends the process
}

}  // namespace

int RunGuarded(int (*body)(), ReportFunction report) {
  g_guarded = Guarded{body, report, 0, false};
  (void)SetUnhandledExceptionFilter(OnUnhandledException);
  const HANDLE worker = CreateThread(nullptr, 0, RunBody, nullptr, 0, nullptr);
  if (worker == nullptr) {
    (void)RunBody(nullptr);  // no second thread to be had: run here, unwatched
    return g_guarded.result;
  }
  (void)WaitForSingleObject(worker, INFINITE);
  (void)CloseHandle(worker);
  if (!g_guarded.returned) {
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_STACK_OVERFLOW;
    record.ExceptionAddress = reinterpret_cast<void*>(body);
    report(record);
  }
  return g_guarded.result;
}

Site SiteOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module)) {
    return Site{nullptr, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(address))};
  }
  return Site{module, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(address) -
                                                 reinterpret_cast<UINT_PTR>(module))};
}

void ReportFailure(const EXCEPTION_RECORD& record, ReportFunction report) {
  if (record.ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    g_pending.record = record;
    g_pending.report = report;
    const HANDLE reporter = CreateThread(nullptr, kReportStackSize, ReportOnOwnStack, nullptr, 0, nullptr);
    if (reporter != nullptr) {
      (void)WaitForSingleObject(reporter, INFINITE);
      ExitProcess(1);  // not reached: the report ends the process
    }
    // No thread to be had: try on what is left of this stack.
  }
  report(record);
  ExitProcess(1);  // not reached: a report ends the process
}

bool ABoxCanBeAnswered() {
  OSVERSIONINFOEXA vista = {};
  vista.dwOSVersionInfoSize = sizeof(vista);
  vista.dwMajorVersion = 6;
  const bool isolatedSessionZero =
      VerifyVersionInfoA(&vista, VER_MAJORVERSION, VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL)) != FALSE;
  DWORD session = 0;
  if (isolatedSessionZero && ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == 0) return false;
  const HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  if (station == nullptr || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof(flags), &needed)) return false;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void ShowFailure(const char* text, const char* title) {
  if (ABoxCanBeAnswered()) {
    (void)MessageBoxA(nullptr, text, title, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    return;
  }
  // One line: the text's line break becomes a blank.
  char line[kFailureTextSize];
  int at = 0;
  for (; text[at] != '\0' && at + 1 < static_cast<int>(sizeof(line)); ++at) line[at] = text[at] == '\n' ? ' ' : text[at];
  line[at] = '\0';
  trace::Line("failure shown to nobody, no box: ", title, ": ", line);
}

}  // namespace failure
