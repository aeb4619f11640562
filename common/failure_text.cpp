#include "failure_text.h"

#include <cstdio>

namespace failure {

namespace {

std::string Hex8(std::uint32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof(digits), "%08lX", static_cast<unsigned long>(value));
  return digits;
}

}  // namespace

std::string ApplicationErrorText(const std::string& typeName, const std::string& moduleName,
                                 std::uint32_t relativeAddress, const std::string& message) {
  const bool endsWithDot = !message.empty() && message.back() == '.';
  return "Exception " + typeName + " in module " + moduleName + " at " + Hex8(relativeAddress) + ".\n" +
         message + (endsWithDot ? "" : ".");
}

std::string RuntimeErrorText(int number, std::uint32_t address) {
  char padded[16];
  std::snprintf(padded, sizeof(padded), "%3d", number);
  return std::string("Runtime error ") + padded + " at " + Hex8(address);
}

}  // namespace failure
