#include "chained_entry.h"

#include <algorithm>

#include "args.h"
#include "text.h"

const char kChainingMarker[] = "<NDL_CUSTOM_UNINSTALLER>";

namespace {
const long long kMarkerLength = sizeof(kChainingMarker) - 1;  // 24
}

std::string ChainedCommandOf(const std::string& value) {
  const std::size_t p = text::Find(value, kChainingMarker);
  if (p == 0) return value;
  return text::RemoveFirst(value, static_cast<long long>(p) - 1 + kMarkerLength);
}

std::string ComposeChainedValue(const std::string& wrapperPath, const std::string& chainedCommand) {
  return "\"" + wrapperPath + "\" " + kChainingMarker + chainedCommand;
}

std::string WrapperPathOf(const std::string& value) {
  if (value.empty() || value[0] != '"') return std::string();
  const std::size_t close = value.find('"', 1);
  if (close == std::string::npos || close == 1) return std::string();
  const std::string blankAndMarker = std::string(" ") + kChainingMarker;
  if (value.compare(close + 1, blankAndMarker.size(), blankAndMarker) != 0) return std::string();
  return value.substr(1, close - 1);
}

std::size_t OwnArgumentCount(const std::vector<std::string>& arguments, const std::string& chainedCommand) {
  // The program in front is left out of the split, whatever it is.
  const std::string form = "U " + std::string(kChainingMarker) + chainedCommand;
  const std::vector<std::string> own = args::SplitArguments(form);
  if (own.size() > arguments.size() || !std::equal(own.begin(), own.end(), arguments.begin())) return 0;
  // A command that ends inside a quote left open takes whatever follows into its last argument:
  // nothing can have been added behind it, so only all of the run's arguments are its own.
  std::vector<std::string> withOneMore = own;
  withOneMore.push_back("x");
  if (own.size() < arguments.size() && args::SplitArguments(form + " x") != withOneMore) return 0;
  return own.size();
}

StartingValue ChooseStartingValue(const std::vector<std::string>& arguments, const std::string& plainCommand,
                                  const std::string& quietCommand) {
  const std::size_t plain = OwnArgumentCount(arguments, plainCommand);
  const std::size_t quiet = quietCommand.empty() ? 0 : OwnArgumentCount(arguments, quietCommand);
  if (quiet > plain) return StartingValue{true, quiet};
  return StartingValue{false, plain};
}

namespace {

// Where a command's parameters begin (after a quoted program, or after the blank that ends an
// unquoted one, which the split drops); npos when it has none. The blank in front of them may
// begin what ends the command.
std::size_t ParametersStart(const std::string& command) {
  const std::string parameters = SplitCommandLine(command).parameters;
  if (parameters.empty()) return std::string::npos;
  const std::string trimmed = text::Trim(command);
  return command.find(trimmed) + trimmed.size() - parameters.size();
}

}  // namespace

std::size_t CommentStart(const std::string& command) {
  const std::size_t parametersAt = ParametersStart(command);
  if (parametersAt == std::string::npos) return command.size();
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  // cmd.exe reads "&" inside double quotes, or after its escape character "^", as part of a name,
  // and "rem" in any letter case. The program itself is never a comment, however it is named.
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (command[i] == '^') {
      ++i;
      continue;
    }
    if (command[i] != '&' || i < parametersAt) continue;
    std::size_t word = i + 1;
    if (word < command.size() && command[word] == '&') ++word;  // "&&": rem runs after a success
    while (word < command.size() && isBlank(command[word])) ++word;
    if (text::UpperAscii(command.substr(word, 3)) != "REM") continue;
    if (word + 3 < command.size() && !isBlank(command[word + 3])) continue;
    // The blanks in front of the "&" go with the comment, and the added text in front of them; the
    // blank that ends an unquoted program too, but nothing of the program (a tab does not end it).
    std::size_t start = i;
    while (start >= parametersAt && start > 0 && isBlank(command[start - 1])) --start;
    return start;
  }
  return command.size();
}

std::string WithAddedArguments(const std::string& command, const std::string& added) {
  if (added.empty()) return command;
  // What cmd.exe takes as a comment (" & rem ...") stays behind them, so they go in front of it.
  const std::size_t commentAt = CommentStart(command);
  const std::string head = command.substr(0, commentAt);
  const std::string comment = command.substr(commentAt);
  // Only a " _?=" among the parameters counts: one inside a quoted program path is part of its
  // name.
  const std::size_t parametersAt = ParametersStart(head);
  const std::size_t inPlace = head.rfind(" _?=");
  if (parametersAt == std::string::npos || inPlace == std::string::npos || inPlace + 1 < parametersAt) {
    return head + " " + added + comment;
  }
  return head.substr(0, inPlace) + " " + added + head.substr(inPlace) + comment;
}

EntryRead AfterRegistryError(EntryCall call, unsigned long error, const std::string& failure) {
  const unsigned long kFileNotFound = 2;
  if (error == kKeyDeletedError || (call == EntryCall::Open && error == kFileNotFound)) {
    return EntryRead{EntryRead::KeyMissing, std::string(), std::string()};
  }
  return EntryRead{EntryRead::Failed, std::string(), failure};
}

bool EntryIsGone(const EntryRead& read) {
  return read.state == EntryRead::KeyMissing ||
         (read.state == EntryRead::Read && read.command.empty());
}

std::string InstallationDirectoryOf(const std::string& chainedCommand, paths::LeadByteTest isLead) {
  const std::size_t p = text::Find(chainedCommand, " -f");
  if (p == 0) return std::string();
  std::string r = text::RemoveFirst(chainedCommand, static_cast<long long>(p) + 2);
  if (r.empty()) return std::string();
  std::size_t q;
  if (r[0] == '"') {
    r = text::RemoveFirst(r, 1);
    q = text::Find(r, "\"");
  } else {
    q = text::Find(r, " ");
  }
  if (q == 0) q = r.size() + 1;
  const std::string file = text::TakeFirst(r, static_cast<long long>(q) - 1);
  return paths::DirectoryPrefix(file, isLead);
}

environment::MachineExpansion ExpandedCommand(const std::string& chainedCommand, ExpandVariables expand) {
  if (chainedCommand.find('%') == std::string::npos) return environment::MachineExpansion{chainedCommand, std::string()};
  return expand(chainedCommand);
}

SplitCommand SplitCommandLine(const std::string& commandLine) {
  SplitCommand split{commandLine, std::string()};
  if (commandLine.empty()) return split;
  const std::string t = text::Trim(commandLine);
  if (t.empty()) return split;
  std::size_t p;
  if (t[0] == '"') {
    const std::size_t closing = t.find('"', 1);
    p = closing == std::string::npos ? 0 : closing + 1;
  } else {
    p = text::Find(t, " ");
  }
  if (p == 0) return split;
  split.program = text::TakeFirst(t, static_cast<long long>(p) - 1);
  if (!split.program.empty() && split.program[0] == '"') split.program = text::RemoveFirst(split.program, 1);
  split.parameters = text::RemoveFirst(t, static_cast<long long>(p));
  return split;
}

ProgramPlaces PlacesOfProgram(const std::string& program, const std::string& systemDirectory,
                              const std::string& windowsDirectory, paths::LeadByteTest isLead) {
  const std::string name = text::Trim(program);
  ProgramPlaces places{ProgramPlaces::Relative, {}};
  if (name.empty()) return places;
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const bool drivePath = name.size() >= 3 && isLetter(name[0]) && name[1] == ':' && isSeparator(name[2]);
  const bool sharePath = name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]);
  // A path is tried as it stands, and when its final name has no ".", with ".exe" added.
  auto addTried = [&](const std::string& path) {
    places.candidates.push_back(path);
    const std::string finalName = path.substr(paths::FindLastOf(path, "\\/:", isLead));
    if (finalName.find('.') == std::string::npos) places.candidates.push_back(path + ".exe");
  };
  if (drivePath || sharePath) {
    places.form = ProgramPlaces::FullPath;
    addTried(name);
  } else if (paths::FindLastOf(name, "\\/:", isLead) == 0) {
    places.form = ProgramPlaces::BareName;
    for (const std::string& directory : {systemDirectory, windowsDirectory}) {
      if (!directory.empty()) addTried(paths::AddSeparator(directory, isLead) + name);
    }
  }
  return places;
}

bool IsProgramFile(const std::string& path, paths::LeadByteTest isLead) {
  const std::string finalName = path.substr(paths::FindLastOf(path, "\\/:", isLead));
  const std::size_t dot = finalName.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = text::UpperAscii(finalName.substr(dot));
  return extension == ".EXE" || extension == ".COM";
}

std::string EnsureTrailingBackslash(const std::string& path, paths::LeadByteTest isLead) {
  if (path.empty()) return path;
  if (paths::EndsWithOneOf(path, ":\\", isLead)) return path;
  const char c = path[0];
  if (path.size() == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return path + ":\\";
  return path + "\\";
}

std::string DescribeRead(const EntryRead& read) {
  switch (read.state) {
    case EntryRead::KeyMissing:
      return "the uninstall entry does not exist";
    case EntryRead::Failed:
      return "the read failed: " + read.failure;
    case EntryRead::Read:
      break;
  }
  return read.command.empty() ? "no chained command left in the entry" : "the entry still holds the chained command";
}
