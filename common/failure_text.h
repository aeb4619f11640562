// The texts shown for an unexpected failure, built without ever using outside text as a format.
#pragma once

#include <cstdint>
#include <string>

namespace failure {

// "Exception <type> in module <module> at <address>.\n<message>" followed by "." unless the
// message already ends with one. The address is relative to the module's image, eight upper-case
// hexadecimal digits.
std::string ApplicationErrorText(const std::string& typeName, const std::string& moduleName,
                                 std::uint32_t relativeAddress, const std::string& message);

// "Runtime error " + the number right-aligned in three characters + " at " + eight hexadecimal
// digits.
std::string RuntimeErrorText(int number, std::uint32_t address);

}  // namespace failure
