// What a program does with a failure it does not handle itself (an access fault, exhausted
// memory, an exception that escapes): it shows a box and ends the process.
#pragma once

namespace failure {

// "Application Error" box with the stop icon; the process ends with exit code 1.
int RunWithApplicationErrorReport(int (*body)());

// "Error" box reading "Runtime error NNN at XXXXXXXX"; the process ends with exit code NNN:
// 216 for an access fault, 203 for exhausted memory, 217 for any other failure.
int RunWithRuntimeErrorReport(int (*body)());

}  // namespace failure
