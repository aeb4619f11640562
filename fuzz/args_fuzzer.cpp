// The command-line argument rule: SplitArguments and ArgumentAt on any command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "args.h"
#include "fuzz_check.h"

namespace {

bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

// The items after the first of a line without double quotes: plain runs of non-separators.
std::vector<std::string> RunsAfterTheFirst(const std::string& line) {
  std::vector<std::string> runs;
  std::string run;
  for (char c : line) {
    if (IsSeparator(static_cast<unsigned char>(c))) {
      if (!run.empty()) runs.push_back(run);
      run.clear();
    } else {
      run += c;
    }
  }
  if (!run.empty()) runs.push_back(run);
  if (!runs.empty()) runs.erase(runs.begin());
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> arguments = args::SplitArguments(input);

  // The line ends at its first NUL byte.
  const std::string line = input.substr(0, input.find('\0'));
  FUZZ_CHECK(args::SplitArguments(line) == arguments);

  // Quotes are always dropped; an empty argument can only come from a quote left open at the end.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    FUZZ_CHECK(arguments[i].find('"') == std::string::npos);
    FUZZ_CHECK(arguments[i].find('\0') == std::string::npos);
    if (arguments[i].empty()) {
      FUZZ_CHECK(i + 1 == arguments.size());
      FUZZ_CHECK(!line.empty() && line.back() == '"');
    }
  }

  // The arguments' bytes come from the line in order, quotes left out.
  std::string unquoted;
  for (char c : line) {
    if (c != '"') unquoted += c;
  }
  std::size_t at = 0;
  for (const std::string& argument : arguments) {
    for (char c : argument) {
      at = unquoted.find(c, at);
      FUZZ_CHECK(at != std::string::npos);
      ++at;
    }
  }

  // Without quotes the rule is plain splitting at runs of separators.
  if (line.find('"') == std::string::npos) FUZZ_CHECK(arguments == RunsAfterTheFirst(line));

  // Quoting every non-empty argument and joining them behind a program gives them back.
  std::vector<std::string> nonEmpty;
  std::string joined = "p";
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    nonEmpty.push_back(argument);
    joined += " \"" + argument + "\"";
  }
  FUZZ_CHECK(args::SplitArguments(joined) == nonEmpty);

  // ArgumentAt counts from 1 and is empty at 0 and beyond the last argument.
  FUZZ_CHECK(args::ArgumentAt(arguments, 0).empty());
  FUZZ_CHECK(args::ArgumentAt(arguments, arguments.size() + 1).empty());
  for (std::size_t n = 1; n <= arguments.size(); ++n) FUZZ_CHECK(args::ArgumentAt(arguments, n) == arguments[n - 1]);
  return 0;
}
