#include "failure_text.h"

#include <cctype>
#include <cstddef>
#include <string>

#include "runtime_error_text.h"

namespace failure {

std::string ApplicationErrorText(const std::string& typeName, const std::string& moduleName,
                                 std::uint32_t relativeAddress, const std::string& message) {
  std::string text(typeName.size() + moduleName.size() + message.size() + sizeof("Exception  in module  at 00000000.\n."),
                   '\0');
  WriteApplicationErrorText(&text[0], text.size(), typeName.c_str(), moduleName.c_str(), relativeAddress,
                            message.c_str());
  text.resize(text.find('\0'));
  return text;
}

void WriteApplicationErrorText(char* out, std::size_t size, const char* typeName, const char* moduleName,
                               std::uint32_t relativeAddress, const char* message) {
  if (size == 0) return;
  std::size_t at = 0;
  const auto append = [&](const char* part) {
    for (; *part != '\0' && at + 1 < size; ++part) out[at++] = *part;
  };
  char address[9] = {};
  WriteHex(address, relativeAddress, 8);
  append("Exception ");
  append(typeName);
  append(" in module ");
  append(moduleName);
  append(" at ");
  append(address);
  append(".\n");
  append(message);
  const bool endsWithDot = message[0] != '\0' && message[std::char_traits<char>::length(message) - 1] == '.';
  if (!endsWithDot) append(".");
  out[at] = '\0';
}

std::string HexText(unsigned long long value, int digits) {
  while (digits < 16 && (value >> (4 * digits)) != 0) ++digits;
  std::string text(static_cast<std::size_t>(digits), '0');
  WriteHex(&text[0], value, digits);
  return text;
}

namespace {

// Reads one length-prefixed name ("13runtime_error") at `at`; false when there is none.
bool ReadSourceName(const std::string& mangled, std::size_t& at, std::string& name) {
  std::size_t length = 0;
  const std::size_t start = at;
  while (at < mangled.size() && std::isdigit(static_cast<unsigned char>(mangled[at])) && length < 4096) {
    length = length * 10 + static_cast<std::size_t>(mangled[at] - '0');
    ++at;
  }
  if (at == start || length == 0 || length > mangled.size() - at) return false;
  name = mangled.substr(at, length);
  at += length;
  return true;
}

}  // namespace

std::string ReadableTypeName(const std::string& mangled) {
  std::size_t at = 0;
  const bool nested = !mangled.empty() && mangled[0] == 'N';
  if (nested) ++at;
  std::string readable;
  if (mangled.compare(at, 2, "St") == 0) {
    readable = "std";
    at += 2;
  }
  std::string name;
  while (ReadSourceName(mangled, at, name)) {
    readable += readable.empty() ? name : "::" + name;
    if (!nested) break;
  }
  if (nested && at < mangled.size() && mangled[at] == 'E') ++at;
  // Anything left over (template arguments, local names, ...) is beyond this reading.
  if (at != mangled.size() || readable.empty() || readable == "std") return mangled;
  return readable;
}

std::string LibraryMessage(const char* format, std::va_list arguments) {
  std::string message;
  for (const char* at = format; *at != '\0'; ++at) {
    if (at[0] == '%' && at[1] == 's') {
      message += va_arg(arguments, const char*);
      ++at;
    } else if (at[0] == '%' && at[1] == 'z' && at[2] == 'u') {
      message += std::to_string(va_arg(arguments, std::size_t));
      at += 2;
    } else if (at[0] == '%' && at[1] == '%') {
      message += '%';
      ++at;
    } else {
      message += *at;
    }
  }
  return message;
}

}  // namespace failure
