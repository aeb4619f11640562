// The chained form: ChainedCommandOf, ComposeChainedValue and WrapperPathOf (which program a value
// is chained to: the run serves the person's own entry only where it names that very program).
// Input: first wrapper path, NUL, second wrapper path, NUL, the value as read from the registry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chained_entry.h"
#include "fuzz_check.h"

namespace {

const std::string kMarker = kChainingMarker;

// What chaining writes: the quoted wrapper path, a blank, the marker and the command behind it.
void CheckComposed(const std::string& wrapper, const std::string& command) {
  const std::string value = ComposeChainedValue(wrapper, command);
  FUZZ_CHECK(fuzz::StartsWith(value, "\"" + wrapper + "\" " + kMarker));
  FUZZ_CHECK(fuzz::EndsWith(value, command));
  FUZZ_CHECK(value.size() == wrapper.size() + 3 + kMarker.size() + command.size());
  // The wrapper path comes back from the value, wherever it holds no quote of its own.
  if (!wrapper.empty() && wrapper.find('"') == std::string::npos) FUZZ_CHECK(WrapperPathOf(value) == wrapper);
  if (wrapper.find(kMarker) != std::string::npos) return;
  // With no marker in the wrapper path: exactly one marker before the command, and the
  // command comes back byte for byte.
  const std::string prefix = value.substr(0, value.size() - command.size());
  FUZZ_CHECK(fuzz::CountOf(prefix, kMarker) == 1);
  FUZZ_CHECK(fuzz::EndsWith(prefix, kMarker));
  FUZZ_CHECK(ChainedCommandOf(value) == command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  const std::string first = fuzz::NextField(input, at);
  const std::string second = fuzz::NextField(input, at);
  const std::string value = fuzz::NextField(input, at);

  // The chained command is what follows the first marker, or the whole value without one.
  const std::string command = ChainedCommandOf(value);
  const std::size_t marker = value.find(kMarker);
  if (marker == std::string::npos) {
    FUZZ_CHECK(command == value);
  } else {
    FUZZ_CHECK(command == value.substr(marker + kMarker.size()));
  }
  // A wrapper path is read only from the chained form itself: the value begins with it, quoted, and
  // the blank and the marker follow.
  const std::string wrapper = WrapperPathOf(value);
  if (!wrapper.empty()) {
    FUZZ_CHECK(wrapper.find('"') == std::string::npos);
    FUZZ_CHECK(fuzz::StartsWith(value, "\"" + wrapper + "\" " + kMarker));
  }
  // Chaining the command behind either wrapper path keeps it whole.
  CheckComposed(first, command);
  CheckComposed(second, command);

  if (first.find(kMarker) == std::string::npos) {
    // Chaining twice equals chaining once with the second wrapper path.
    const std::string once = ComposeChainedValue(first, command);
    const std::string twice = ComposeChainedValue(second, ChainedCommandOf(once));
    FUZZ_CHECK(twice == ComposeChainedValue(second, command));
    // Chaining is idempotent: the same wrapper path again changes nothing.
    FUZZ_CHECK(ComposeChainedValue(first, ChainedCommandOf(once)) == once);
  }
  return 0;
}
