// The Uninstaller's mark read from the bytes of a file at the copy's path, which anybody may have put
// there: any bytes are read within their bounds (AddressSanitizer catches a read past them), and the
// verdict depends on those bytes alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "self_mark.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes: a read one byte past the end is a heap overflow.
  const std::vector<unsigned char> file(data, data + size);
  const bool marked = HoldsSelfMark(file.data(), file.size());
  FUZZ_CHECK(HoldsSelfMark(file.data(), file.size()) == marked);
  // No file shorter than a DOS header and a PE header can hold a resource.
  if (size < 64) FUZZ_CHECK(!marked);
  return 0;
}
