#include "failure_report.h"

#include <windows.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include "failure_text.h"
#include "paths.h"
#include "platform.h"

namespace failure {

namespace {

enum class Kind { AccessFault, OutOfMemory, Other };

struct Failure {
  Kind kind;
  std::string typeName;
  std::string message;
  const void* address;  // where it happened
};

enum class Style { ApplicationError, RuntimeError };
Style g_style = Style::ApplicationError;

// Upper-case hexadecimal, `width` digits at least.
std::string Hex(unsigned long long value, int width) {
  char digits[24];
  std::snprintf(digits, sizeof(digits), "%0*llX", width, value);
  return digits;
}

// The module that holds `address` and the address relative to its image.
struct Location {
  std::string moduleName;
  std::uint32_t relative;
};

Location Locate(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module)) {
    return Location{"unknown", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address))};
  }
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  const std::string name = paths::FileNamePart(std::string(path, length), platform::SystemLeadByte);
  return Location{name, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                                   reinterpret_cast<std::uintptr_t>(module))};
}

[[noreturn]] void Report(const Failure& failure) {
  const Location where = Locate(failure.address);
  if (g_style == Style::ApplicationError) {
    const std::string text = ApplicationErrorText(failure.typeName, where.moduleName, where.relative, failure.message);
    MessageBoxA(nullptr, text.c_str(), "Application Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    ExitProcess(1);
  }
  const int number = failure.kind == Kind::AccessFault ? 216 : failure.kind == Kind::OutOfMemory ? 203 : 217;
  MessageBoxA(nullptr, RuntimeErrorText(number, where.relative).c_str(), "Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(number));
}

Failure FromSystemException(const EXCEPTION_RECORD& record) {
  Failure failure{Kind::Other, "EExternalException", "External exception " + Hex(record.ExceptionCode, 8),
                  record.ExceptionAddress};
  switch (record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
      failure.kind = Kind::AccessFault;
      failure.typeName = "EAccessViolation";
      const ULONG_PTR operation = record.NumberParameters >= 2 ? record.ExceptionInformation[0] : 0;
      const char* verb = operation == 1 ? "writing" : operation == 8 ? "executing" : "reading";
      failure.message = std::string("Access violation ") + verb + " address " +
                        Hex(record.NumberParameters >= 2 ? record.ExceptionInformation[1] : 0, 2 * sizeof(void*));
      break;
    }
    case STATUS_NO_MEMORY:
      failure.kind = Kind::OutOfMemory;
      failure.typeName = "EOutOfMemory";
      failure.message = "Out of memory";
      break;
    case EXCEPTION_STACK_OVERFLOW:
      failure.typeName = "EStackOverflow";
      failure.message = "Stack overflow";
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      failure.typeName = "EDivByZero";
      failure.message = "Division by zero";
      break;
    default:
      break;
  }
  return failure;
}

LONG WINAPI ReportSystemException(EXCEPTION_POINTERS* pointers) {
  Report(FromSystemException(*pointers->ExceptionRecord));
}

std::string Demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || readable == nullptr) return name;
  std::string result = readable;
  std::free(readable);
  return result;
}

int Run(int (*body)(), Style style) {
  g_style = style;
  (void)SetUnhandledExceptionFilter(ReportSystemException);
  // A C++ exception carries no address of its own: it is reported at the guarded body.
  const void* where = reinterpret_cast<const void*>(body);
  try {
    return body();
  } catch (const std::bad_alloc&) {
    Report(Failure{Kind::OutOfMemory, "EOutOfMemory", "Out of memory", where});
  } catch (const std::exception& e) {
    Report(Failure{Kind::Other, Demangled(typeid(e).name()), e.what(), where});
  } catch (...) {
    Report(Failure{Kind::Other, "Exception", "Unknown exception", where});
  }
}

}  // namespace

int RunWithApplicationErrorReport(int (*body)()) { return Run(body, Style::ApplicationError); }

int RunWithRuntimeErrorReport(int (*body)()) { return Run(body, Style::RuntimeError); }

}  // namespace failure
