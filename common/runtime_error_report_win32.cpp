// The "Runtime error" report of Quitter. Quitter uses nothing of the C++ library, and neither does
// this report, so that the program stays a few kilobytes.
#include <windows.h>

#include "failure_report.h"
#include "failure_support_win32.h"
#include "runtime_error_text.h"

namespace failure {

namespace {

int RuntimeErrorNumber(DWORD exceptionCode) {
  switch (exceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: return 216;
    case STATUS_NO_MEMORY: return 203;
    case EXCEPTION_STACK_OVERFLOW: return 202;
    default: return 217;
  }
}

void ReportRuntimeError(const EXCEPTION_RECORD& record) {
  const int number = RuntimeErrorNumber(record.ExceptionCode);
  char text[kRuntimeErrorTextSize];
  RuntimeErrorText(number, SiteOf(record.ExceptionAddress).relative, text);
  ShowFailure(text, "Error");
  ExitProcess(static_cast<UINT>(number));
}

}  // namespace

int RunWithRuntimeErrorReport(int (*body)()) { return RunGuarded(body, ReportRuntimeError); }

}  // namespace failure
