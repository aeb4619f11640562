#include "runtime_error_text.h"

namespace failure {

void WriteHex(char* out, unsigned long long value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  }
}

void RuntimeErrorText(int number, std::uint32_t address, char (&text)[kRuntimeErrorTextSize]) {
  const char prefix[] = "Runtime error ";
  const char middle[] = " at ";
  char* out = text;
  for (const char* c = prefix; *c != '\0'; ++c) *out++ = *c;
  // Right-aligned in three characters: leading zeros become blanks, the last digit always stays.
  const int hundreds = number / 100 % 10;
  const int tens = number / 10 % 10;
  *out++ = hundreds != 0 ? static_cast<char>('0' + hundreds) : ' ';
  *out++ = hundreds != 0 || tens != 0 ? static_cast<char>('0' + tens) : ' ';
  *out++ = static_cast<char>('0' + number % 10);
  for (const char* c = middle; *c != '\0'; ++c) *out++ = *c;
  WriteHex(out, address, 8);
  out[8] = '\0';
}

}  // namespace failure
