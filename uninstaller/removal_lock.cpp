#include "removal_lock.h"

std::string RemovalLockName(const std::string& productKey) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string name = "Global\\numiDesk-removal-";
  for (const char c : productKey) {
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
