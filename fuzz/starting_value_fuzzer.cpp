// Which value started a run, and the arguments a caller added: ChooseStartingValue, OwnArgumentCount,
// args::TextFrom and WithAddedArguments.
// Input: UninstallString's command, NUL, QuietUninstallString's command, NUL, what the caller adds,
// NUL, then one byte whose lowest bit says which value's chained form the caller started.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "args.h"
#include "chained_entry.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  const std::string plain = fuzz::NextField(input, at);
  const std::string quiet = fuzz::NextField(input, at);
  const std::string added = fuzz::NextField(input, at);
  const bool startedQuiet = at < input.size() && (input[at] & 1) != 0;

  // The run's command line as whoever starts the chained value makes it, with the caller's text behind.
  const std::string started = startedQuiet ? quiet : plain;
  const std::string line = "\"C:\\W\\U.exe\" " + std::string(kChainingMarker) + started + (added.empty() ? "" : " " + added);
  const std::vector<std::string> arguments = args::SplitArguments(line);

  const StartingValue chosen = ChooseStartingValue(arguments, plain, quiet);
  const std::string& command = chosen.quiet ? quiet : plain;
  FUZZ_CHECK(!chosen.quiet || !quiet.empty());
  FUZZ_CHECK(chosen.ownArguments <= arguments.size());
  // The count is that of the value chosen, and no value accounts for more of the arguments.
  if (chosen.ownArguments > 0) FUZZ_CHECK(OwnArgumentCount(arguments, command) == chosen.ownArguments);
  FUZZ_CHECK(OwnArgumentCount(arguments, plain) <= chosen.ownArguments);
  if (!quiet.empty()) FUZZ_CHECK(OwnArgumentCount(arguments, quiet) <= chosen.ownArguments);
  if (chosen.ownArguments == 0) return 0;

  // What runs is the chosen command with the caller's text inserted once, after a blank, and never
  // behind what ends the command: cmd.exe's comment (" & rem ...") stays whole at the end. Without
  // an NSIS " _?=" or such a comment, the run's uninstaller gets exactly the run's own arguments, and
  // the program never changes.
  const std::string tail = args::TextFrom(line, chosen.ownArguments + 1);
  const std::string run = WithAddedArguments(command, tail);
  if (tail.empty()) {
    FUZZ_CHECK(run == command);
    return 0;
  }
  FUZZ_CHECK(run.size() == command.size() + tail.size() + 1);
  const std::size_t commentAt = CommentStart(command);
  FUZZ_CHECK(commentAt <= command.size());
  // Some k up to the comment's start with run == command[0, k) + " " + tail + command[k, end).
  std::size_t samePrefix = 0;
  while (samePrefix < command.size() && run[samePrefix] == command[samePrefix]) ++samePrefix;
  std::size_t sameSuffix = 0;
  while (sameSuffix < command.size() && run[run.size() - 1 - sameSuffix] == command[command.size() - 1 - sameSuffix]) {
    ++sameSuffix;
  }
  bool inserted = false;
  for (std::size_t k = command.size() - sameSuffix; !inserted && k <= samePrefix && k <= commentAt; ++k) {
    inserted = run.compare(k, tail.size() + 1, " " + tail) == 0;
  }
  FUZZ_CHECK(inserted);
  if (command.find(" _?=") == std::string::npos && commentAt == command.size()) {
    FUZZ_CHECK(args::SplitArguments("U " + std::string(kChainingMarker) + run) == arguments);
  }
  // Independently of CommentStart: a command of plain words (no quote, "&", "^" or in-place
  // parameter) in the Windows Installer kit's form, its comment behind it, keeps that comment last.
  if (!plain.empty() && static_cast<unsigned char>(plain[0]) > ' ' && plain.back() != ' ' && plain.back() != '\t' &&
      plain.find_first_of("\"&^") == std::string::npos && plain.find(" _?=") == std::string::npos) {
    const std::string comment = " & rem -f\"C:\\P F\\U.exe\"";
    FUZZ_CHECK(WithAddedArguments(plain + comment, tail) == plain + " " + tail + comment);
  }
  const SplitCommand before = SplitCommandLine(command);
  if (before.program != command || !before.parameters.empty()) FUZZ_CHECK(SplitCommandLine(run).program == before.program);
  return 0;
}
