#include "removal_lock.h"

namespace {

// Letters lower-cased, a-z and 0-9 kept, every other byte "_" and two hexadecimal digits.
std::string Spelt(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') {
      name += static_cast<char>(byte - 'A' + 'a');
    } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
      name += c;
    } else {
      name += '_';
      name += kDigits[byte >> 4];
      name += kDigits[byte & 0x0F];
    }
  }
  return name;
}

}  // namespace

std::string RemovalLockName(const std::string& productKey) { return "Global\\numiDesk-removal-" + Spelt(productKey); }

std::string UserRemovalLockName(const std::string& productKey, const std::string& sid) {
  return RemovalLockName(productKey) + "-user-" + Spelt(sid);
}
