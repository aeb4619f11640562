// What a program does with a failure it does not handle itself (an access fault, exhausted
// memory, an exception that escapes): it shows a box and ends the process.
#pragma once

namespace failure {

// "Application Error" box with the stop icon; the process ends with exit code 1. In a program built
// with C++ exceptions, also catches those that escape the body (the shipped programs have none).
int RunWithApplicationErrorReport(int (*body)());

// "Error" box reading "Runtime error NNN at XXXXXXXX"; the process ends with exit code NNN:
// 216 for an access fault, 203 for exhausted memory, 202 for an exhausted stack, 217 for any other
// failure. The body must not use C++ exceptions: they are not caught here.
int RunWithRuntimeErrorReport(int (*body)());

// Reports a termination by the C++ run-time (an exception that could not be handled) as an
// "Application Error" and ends the process with exit code 1.
[[noreturn]] void ReportTermination();

// For the C++ library's error helpers and operator new, which end the process here instead of
// throwing: reports what the body of RunWithApplicationErrorReport shows when an exception of
// `typeName` ("std::length_error") with `message` escapes it, or when memory runs out. Outside the
// body such an exception would end in a termination, and is reported as one.
[[noreturn]] void ReportEscapedException(const char* typeName, const char* message);
[[noreturn]] void ReportEscapedOutOfMemory();

}  // namespace failure
