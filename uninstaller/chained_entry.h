// The uninstall entry's value in plain and chained form, and the text rules read from it.
//
// Chained form: "<wrapper path>" <NDL_CUSTOM_UNINSTALLER><chained command>
// The chained command is the installer's own uninstall command, kept byte for byte.
#pragma once

#include <string>
#include <vector>

#include "machine_environment.h"
#include "paths.h"

extern const char kChainingMarker[];  // "<NDL_CUSTOM_UNINSTALLER>"

// The command behind the first chaining marker; the whole value when there is none.
std::string ChainedCommandOf(const std::string& value);

// The value that chains `wrapperPath` in front of `chainedCommand`.
std::string ComposeChainedValue(const std::string& wrapperPath, const std::string& chainedCommand);

// What a read of the uninstall entry found.
struct EntryRead {
  enum State {
    Read,        // the key was read; `command` is its chained command (possibly empty)
    KeyMissing,  // the key does not exist
    Failed,      // any other failure: access denied, a value of another type, a failing read
  };
  State state = Failed;
  std::string command;
  std::string failure;  // for Failed: which step failed, and its error code
  bool chained = false;  // the value was written in chained form
};

// Whether a run with `arguments` (its own, after the program) was started through a value whose
// chained command is `chainedCommand`: whoever starts the chained form passes the Uninstaller the
// marker and the chained command, split into arguments as the run's own are.
bool StartedThrough(const std::vector<std::string>& arguments, const std::string& chainedCommand);

// Whether a read positively shows the entry gone: no key, or no chained command left in it.
// A failed read does not count as gone.
bool EntryIsGone(const EntryRead& read);

// What a read found, in words for the trace: why a first read ends the run, or why a second read
// keeps the clean-up from happening.
std::string DescribeRead(const EntryRead& read);

// The directory (through its last "\" or ":") of the file named directly after " -f" in a
// chained command, quoted or up to the next blank; empty when there is none.
std::string InstallationDirectoryOf(const std::string& chainedCommand, paths::LeadByteTest isLead);

// Expands the environment variables in a text, or says why it may not.
using ExpandVariables = environment::MachineExpansion (*)(const std::string&);

// The chained command as Windows runs an expandable uninstall command: with its environment
// variables expanded, also in the path after " -f". A text without "%" is taken as it is. Where
// the expansion is refused, the result has no text and says why: nothing is to be started.
environment::MachineExpansion ExpandedCommand(const std::string& chainedCommand, ExpandVariables expand);

struct SplitCommand {
  std::string program;
  std::string parameters;
};

// Splits a command line into its program (quoted or up to the first blank) and the rest.
SplitCommand SplitCommandLine(const std::string& commandLine);

// A directory made into a prefix for a file name: "\" appended unless the path is empty or ends
// in ":" or "\"; a lone drive letter becomes that drive's root.
std::string EnsureTrailingBackslash(const std::string& path, paths::LeadByteTest isLead);
