// The text of the "Error" box that Quitter shows for an unexpected failure, and the hexadecimal
// digits that both failure boxes use. Written into fixed buffers, without the C++ library, so
// that a program that needs nothing else of it stays small.
#pragma once

#include <cstddef>
#include <cstdint>

namespace failure {

// Writes `value` as exactly `digits` upper-case hexadecimal digits (the lowest ones when the value
// has more), with no terminating NUL.
void WriteHex(char* out, unsigned long long value, int digits);

// "Runtime error " + the number right-aligned in three characters + " at " + eight hexadecimal
// digits, and a NUL. Numbers run from 0 to 999.
constexpr std::size_t kRuntimeErrorTextSize = sizeof("Runtime error 000 at 00000000");
void RuntimeErrorText(int number, std::uint32_t address, char (&text)[kRuntimeErrorTextSize]);

}  // namespace failure
