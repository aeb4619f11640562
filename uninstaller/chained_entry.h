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

// The wrapper path that a value in chained form names in front of its marker (ComposeChainedValue's
// first part, without its quotes); empty when the value is not in that form.
std::string WrapperPathOf(const std::string& value);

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

// A registry call on the entry's key, for AfterRegistryError.
enum class EntryCall {
  Open,          // opening the key
  ThroughTheKey, // a read or write through the key once it was opened
};

// ERROR_KEY_DELETED: the key was deleted after it was opened, and every call through the handle
// fails so.
constexpr unsigned long kKeyDeletedError = 1018;

// What a registry call on the entry's key that failed with `error` shows: the key missing where
// it does not exist (ERROR_FILE_NOT_FOUND, 2, on the open) or was deleted after it was opened
// (ERROR_KEY_DELETED, on any call: the installer's copy removing the entry between the open and
// the read); a failed read otherwise, whose failure is `failure` (the step and its error in words).
EntryRead AfterRegistryError(EntryCall call, unsigned long error, const std::string& failure);

// How many of a run's arguments (its own, after the program) are those of the chained form of a
// value whose chained command is `chainedCommand`, when the run's arguments begin with them: whoever
// starts the chained form passes the Uninstaller the marker and the chained command, split into
// arguments as the run's own are, and may add arguments of its own behind them (a script's " /S").
// 0 when the run's arguments do not begin with them: the run was not started through that value.
std::size_t OwnArgumentCount(const std::vector<std::string>& arguments, const std::string& chainedCommand);

// The value whose chained form started a run, and how many of the run's arguments are its own.
struct StartingValue {
  bool quiet = false;             // QuietUninstallString; otherwise UninstallString
  std::size_t ownArguments = 0;   // 0: neither value's form begins the run's arguments
};

// Which value started a run with `arguments`: QuietUninstallString when its chained form accounts
// for more of the arguments than UninstallString's does; UninstallString otherwise (where both
// account for the same, and for a run that neither started, such as the hand-over's "start").
// An empty `quietCommand` stands for no QuietUninstallString.
StartingValue ChooseStartingValue(const std::vector<std::string>& arguments, const std::string& plainCommand,
                                  const std::string& quietCommand);

// Where cmd.exe's comment begins in a command: the first "&" (or "&&") among the parameters, outside
// double quotes and not escaped by "^", that "rem" follows (in any letter case, after blanks or
// tabs, and followed by one or by the end), with the blanks in front of it; it ends the command that
// cmd.exe runs. The command's length when there is none. The Windows Installer kit's form ends so:
//   "...\cmd.exe" /d /c start "" /wait "...\msiexec.exe" /x {code} & rem -f"<file>"
std::size_t CommentStart(const std::string& command);

// The command to run with the arguments that a caller added behind the chained form's own: they
// follow it after one blank, as given, except that they never go behind what ends the command: in
// front of cmd.exe's comment (" & rem ...", where cmd.exe would ignore them), and in front of an
// NSIS uninstaller's in-place parameter " _?=" (NSIS takes everything behind it as the folder),
// which stays last. An empty `added` leaves the command as it is.
std::string WithAddedArguments(const std::string& command, const std::string& added);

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

// Where the chained program is to be found. Only a place an administrator chose counts: a full
// path names its file; a bare name is a program of the system directory or the Windows directory,
// as Windows finds "MsiExec.exe /X{...}" and "rundll32.exe". Never the current directory, App Paths
// or a user's PATH, which anyone running the removal may have set.
struct ProgramPlaces {
  enum Form {
    FullPath,  // "C:\...", "\\server\share\..."
    BareName,  // no "\", "/" or ":"
    Relative,  // anything else: it would depend on the current directory or drive
  } form;
  // Full paths, in the order they are tried: the first that is a file is the program. A name
  // without an extension is tried with ".exe" added, as the shell does. Empty for Relative.
  std::vector<std::string> candidates;
};

// The places to look for `program` (blanks around it do not count), the system directory and the
// Windows directory being `systemDirectory` and `windowsDirectory`.
ProgramPlaces PlacesOfProgram(const std::string& program, const std::string& systemDirectory,
                              const std::string& windowsDirectory, paths::LeadByteTest isLead);

// Whether `path` names a program file by its extension, ".exe" or ".com" in any letter case: the
// only files the run starts, by their full path, with no file association in between (one that a
// person may set in HKCU\Software\Classes would decide what an elevated removal runs). A script
// or a package (".bat", ".cmd", ".msi") is not one.
bool IsProgramFile(const std::string& path, paths::LeadByteTest isLead);

// A directory made into a prefix for a file name: "\" appended unless the path is empty or ends
// in ":" or "\"; a lone drive letter becomes that drive's root.
std::string EnsureTrailingBackslash(const std::string& path, paths::LeadByteTest isLead);
