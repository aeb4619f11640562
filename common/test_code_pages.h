// Lead-byte tables of double-byte code pages, for testing the path rules off Windows.
#pragma once

namespace test_cp {

// Code page 932 (Shift-JIS): lead bytes 0x81 to 0x9F and 0xE0 to 0xFC.
inline bool Cp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace test_cp
