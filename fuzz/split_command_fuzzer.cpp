// SplitCommandLine: the program and its parameters come from the trimmed line, in order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chained_entry.h"
#include "fuzz_check.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const SplitCommand split = SplitCommandLine(line);

  const std::string trimmed = text::Trim(line);
  const bool quoted = !trimmed.empty() && trimmed[0] == '"';
  const bool splits = !trimmed.empty() && (quoted ? trimmed.find('"', 1) != std::string::npos
                                                  : trimmed.find(' ') != std::string::npos);
  if (!splits) {
    // Nothing to split at: the line comes back unchanged, untrimmed, without parameters.
    FUZZ_CHECK(split.program == line);
    FUZZ_CHECK(split.parameters.empty());
  } else if (quoted) {
    // The program is what lies between the first two quotes; the parameters are the rest.
    FUZZ_CHECK(split.program.find('"') == std::string::npos);
    FUZZ_CHECK("\"" + split.program + "\"" + split.parameters == trimmed);
  } else {
    // The program runs to the first blank, which is dropped; the parameters are the rest.
    FUZZ_CHECK(!split.program.empty());
    FUZZ_CHECK(split.program.find(' ') == std::string::npos);
    FUZZ_CHECK(split.program + " " + split.parameters == trimmed);
  }
  // The parameters are never longer than the line and end where the trimmed line ends.
  FUZZ_CHECK(split.parameters.size() <= line.size());
  FUZZ_CHECK(fuzz::EndsWith(trimmed, split.parameters));
  return 0;
}
