// The C++ library reports the errors of std::string, std::vector and std::function through these
// helpers (std::__throw_length_error and its kin), and operator new reports exhausted memory. The
// library's own helpers throw the standard exceptions, and its operator new throws std::bad_alloc.
// Defined here, they take the place of the library's: each shows the "Application Error" box that
// the same exception shows when it escapes the body, and ends the process with exit code 1. So
// nothing in a program throws, and the programs are built without C++ exceptions: no exception
// run-time, no unwinder.
//
// Linked as an object of its own into the programs that use the "Application Error" report, never
// into a test binary, whose framework catches the exceptions these helpers would throw. Only the
// helpers that those programs use are here: each one is kept in every program, used or not. The
// library keeps all of them in one object, so a program that comes to use another one pulls that
// object in, and its link fails with "multiple definition of std::__throw_...": add that one here.
// A program that comes to use another form of operator new (nothrow, aligned) pulls in the
// library's, which throws: tests/check_pe.sh fails on the exception run-time in a shipped program.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string>

#include "failure_report.h"
#include "failure_text.h"

namespace std {

void __throw_bad_alloc() { failure::ReportEscapedOutOfMemory(); }

// Derived from std::bad_alloc, and so caught as one.
void __throw_bad_array_new_length() { failure::ReportEscapedOutOfMemory(); }

void __throw_logic_error(const char* message) { failure::ReportEscapedException("std::logic_error", message); }

void __throw_length_error(const char* message) { failure::ReportEscapedException("std::length_error", message); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = failure::LibraryMessage(format, arguments);
  va_end(arguments);
  failure::ReportEscapedException("std::out_of_range", message.c_str());
}

// Needed by the library's own code for std::runtime_error, in a program that throws one.
void __throw_runtime_error(const char* message) { failure::ReportEscapedException("std::runtime_error", message); }

// The message is the one std::bad_function_call::what() gives.
void __throw_bad_function_call() { failure::ReportEscapedException("std::bad_function_call", "bad_function_call"); }

}  // namespace std

// Replaces the library's: memory that cannot be had is reported as a std::bad_alloc escaping the
// body is. No new-handler is ever set here, so there is none to call first.
void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  failure::ReportEscapedOutOfMemory();
}
