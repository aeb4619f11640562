// The "Application Error" report of Uninstaller and Setcopy.
#include "failure_report.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include "failure_support_win32.h"
#include "failure_text.h"
#include "runtime_error_text.h"
#include "platform.h"

namespace failure {

namespace {

// What a report shows, held without the heap: the message in a buffer of its own.
struct Failure {
  const char* typeName;
  char message[512];
  const void* address;  // where it happened
};

Failure MakeFailure(const char* typeName, const char* message, const void* address) {
  Failure failure{typeName, {}, address};
  (void)lstrcpynA(failure.message, message, sizeof(failure.message));
  return failure;
}

// The file name of `module` ("unknown" for none), written into `name` without the heap.
void WriteModuleFileName(HMODULE module, char (&name)[MAX_PATH]) {
  char path[MAX_PATH] = {};
  const DWORD length = module == nullptr ? 0 : GetModuleFileNameA(module, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) {
    (void)lstrcpynA(name, "unknown", sizeof(name));
    return;
  }
  // The name begins after the last backslash that is not the trail byte of a double-byte character.
  DWORD start = 0;
  for (DWORD at = 0; at < length;) {
    if (platform::SystemLeadByte(static_cast<unsigned char>(path[at])) && at + 1 < length) {
      at += 2;
      continue;
    }
    if (path[at] == '\\') start = at + 1;
    ++at;
  }
  (void)lstrcpynA(name, path + start, sizeof(name));
}

volatile LONG g_reportingThread = 0;  // the thread that reports, once one does

[[noreturn]] void Report(const Failure& failure) {
  // One report per process. A failure while this thread builds its report ends the process as the
  // report would, without a box, rather than starting the report over and over; another thread
  // that fails meanwhile waits for the report to end the process. The text is built without the
  // heap, so memory that is used up still gets its report.
  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  const LONG reporting = InterlockedCompareExchange(&g_reportingThread, self, 0);
  if (reporting == self) ExitProcess(1);
  if (reporting != 0) {
    for (;;) Sleep(INFINITE);
  }
  const Site site = SiteOf(failure.address);
  static char module[MAX_PATH];
  WriteModuleFileName(site.module, module);
  static char text[kFailureTextSize];
  WriteApplicationErrorText(text, sizeof(text), failure.typeName, module, site.relative, failure.message);
  ShowFailure(text, "Application Error");
  ExitProcess(1);
}

// `text` followed by `value` as eight (or sixteen) hexadecimal digits, into `out`.
void WithHex(char* out, std::size_t size, const char* text, unsigned long long value, int digits) {
  const int length = lstrlenA(text);
  if (static_cast<std::size_t>(length + digits) + 1 > size) return;
  CopyMemory(out, text, static_cast<std::size_t>(length));
  WriteHex(out + length, value, digits);
  out[length + digits] = '\0';
}

Failure FromSystemException(const EXCEPTION_RECORD& record) {
  Failure failure{"EExternalException", {}, record.ExceptionAddress};
  WithHex(failure.message, sizeof(failure.message), "External exception ", record.ExceptionCode, 8);
  switch (record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
      failure.typeName = "EAccessViolation";
      const ULONG_PTR operation = record.NumberParameters >= 2 ? record.ExceptionInformation[0] : 0;
      const char* verb = operation == 1 ? "Access violation writing address "
                         : operation == 8 ? "Access violation executing address "
                                          : "Access violation reading address ";
      WithHex(failure.message, sizeof(failure.message), verb,
              record.NumberParameters >= 2 ? record.ExceptionInformation[1] : 0, 2 * sizeof(void*));
      break;
    }
    case STATUS_NO_MEMORY:
      failure = MakeFailure("EOutOfMemory", "Out of memory", record.ExceptionAddress);
      break;
    case EXCEPTION_STACK_OVERFLOW:
      failure = MakeFailure("EStackOverflow", "Stack overflow", record.ExceptionAddress);
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      failure = MakeFailure("EDivByZero", "Division by zero", record.ExceptionAddress);
      break;
    default:
      break;
  }
  return failure;
}

void ReportSystemException(const EXCEPTION_RECORD& record) { Report(FromSystemException(record)); }

int (*g_body)() = nullptr;
DWORD g_bodyThread = 0;  // the thread the body runs on, while it runs

// A C++ exception carries no address of its own: it is reported at the body.
[[noreturn]] void ReportAtBody(const char* typeName, const char* message) {
  Report(MakeFailure(typeName, message, reinterpret_cast<const void*>(g_body)));
}

int BodyOnItsThread() {
  g_bodyThread = GetCurrentThreadId();
  const int result = g_body();
  g_bodyThread = 0;
  return result;
}

#if __cpp_exceptions
// The body, with the C++ exceptions that escape it reported. The shipped programs are built
// without exceptions (nothing in them throws); a program built with them gets the same boxes.
int CatchingBody() {
  try {
    return BodyOnItsThread();
  } catch (const std::bad_alloc&) {
    ReportAtBody("EOutOfMemory", "Out of memory");
  } catch (const std::exception& e) {
    ReportAtBody(ReadableTypeName(typeid(e).name()).c_str(), e.what());
  } catch (...) {
    ReportAtBody("Exception", "Unknown exception");
  }
}
#else
int CatchingBody() { return BodyOnItsThread(); }
#endif

bool InBody() { return g_bodyThread != 0 && g_bodyThread == GetCurrentThreadId(); }

}  // namespace

int RunWithApplicationErrorReport(int (*body)()) {
  g_body = body;
  return RunGuarded(CatchingBody, ReportSystemException);
}

void ReportTermination() { ReportAtBody("Exception", "Abnormal program termination"); }

void ReportEscapedException(const char* typeName, const char* message) {
  if (!InBody()) ReportTermination();
  ReportAtBody(typeName, message);
}

void ReportEscapedOutOfMemory() {
  if (!InBody()) ReportTermination();
  ReportAtBody("EOutOfMemory", "Out of memory");
}

}  // namespace failure

// The run-time calls this when an exception cannot be handled (one that leaves a noexcept function,
// or a second one during unwinding). It takes the place of the run-time's own verbose handler, which
// writes to a console these programs do not have, ends with abort(), and brings the C++ name
// demangler (about 50 KB) into every program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { failure::ReportTermination(); }
}  // namespace __gnu_cxx
