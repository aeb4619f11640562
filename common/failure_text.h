// The texts shown for an unexpected failure, built without ever using outside text as a format.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace failure {

// "Exception <type> in module <module> at <address>.\n<message>" followed by "." unless the
// message already ends with one. The address is relative to the module's image, eight upper-case
// hexadecimal digits.
std::string ApplicationErrorText(const std::string& typeName, const std::string& moduleName,
                                 std::uint32_t relativeAddress, const std::string& message);

// The same text written into `out` (`size` bytes, the NUL included; a longer text is cut short)
// without the heap, so that a program whose memory is used up can still report it.
void WriteApplicationErrorText(char* out, std::size_t size, const char* typeName, const char* moduleName,
                               std::uint32_t relativeAddress, const char* message);

// `value` as at least `digits` upper-case hexadecimal digits.
std::string HexText(unsigned long long value, int digits);

// The C++ name of a type from the name its type information holds ("St13runtime_error" gives
// "std::runtime_error"). Plain and nested class names are read; any other name comes back as it
// is, which still tells the type apart.
std::string ReadableTypeName(const std::string& mangled);

// A message as the C++ library formats its out-of-range errors ("%s: __pos (which is %zu) >
// this->size() (which is %zu)"): each %s takes a text from `arguments`, each %zu a size_t in
// decimal, %% gives %, and any other % stays as it is.
std::string LibraryMessage(const char* format, std::va_list arguments);

}  // namespace failure
