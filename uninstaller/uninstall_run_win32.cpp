#include "uninstall_run_win32.h"

#include <windows.h>

#include <utility>

#include "chained_entry.h"
#include "chained_start_win32.h"
#include "close_request.h"
#include "machine_environment_win32.h"
#include "platform.h"
#include "self_mark_win32.h"
#include "settings_keys_win32.h"
#include "sweep_guard_win32.h"
#include "sweep_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

using text::Quoted;

namespace {

// The value whose chained form started the run. A management tool removing the product silently
// starts QuietUninstallString: the run's arguments are then those of its chained form. Where they
// are UninstallString's as well, or any other (the hand-over's "start"), it is UninstallString.
const EntryValue& ValueThatStartedTheRun(const std::string& productKey, const std::vector<std::string>& arguments) {
  const EntryRead quiet = ReadUninstallEntry(productKey, std::string(), kQuietUninstallString);
  if (quiet.state != EntryRead::Read || quiet.command.empty()) return kUninstallString;
  if (!StartedThrough(arguments, quiet.command) ||
      StartedThrough(arguments, ReadChainedCommand(productKey, std::string()))) {
    trace::Line("started through UninstallString, not QuietUninstallString");
    return kUninstallString;
  }
  trace::Line("started through QuietUninstallString: its command is run");
  return kQuietUninstallString;
}

// Whether a read found a chained command still in the entry.
bool StillHoldsACommand(const EntryRead& read) { return read.state == EntryRead::Read && !read.command.empty(); }

}  // namespace

void RunUninstall(const std::string& productKey, const std::vector<std::string>& arguments) {
  // The close request: not waited for.
  SendCloseRequest();

  // The installation directory, from the file named after " -f" in the chained command.
  const std::string installationDirectory = GetInstallationDirectory(productKey);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());

  // The first read, of the value that started the run: without a chained command there is nothing
  // to start and nothing to delete.
  const EntryValue& startedThrough = ValueThatStartedTheRun(productKey, arguments);
  const EntryRead first = ReadUninstallEntry(productKey, std::string(), startedThrough);
  const std::string& chainedCommand = first.command;
  if (chainedCommand.empty()) {
    trace::Line("nothing started: ", DescribeRead(first).c_str());
    return;
  }
  trace::Line("chained command: ", Quoted(chainedCommand).c_str());

  // Expansion and split: started as Windows would start the installer's own entry, with its
  // variables expanded, the machine's only. A variable that the user's environment decides starts
  // nothing and deletes nothing.
  const environment::MachineExpansion expanded = ExpandedCommand(chainedCommand, ExpandWithMachineEnvironment);
  if (!expanded.refusal.empty()) {
    trace::Line("nothing started: ", expanded.refusal.c_str());
    return;
  }
  const SplitCommand command = SplitCommandLine(expanded.text);

  // The self-check: never the Uninstaller itself. It would hand the uninstall back to its
  // relocated copy, which would start it again, without end. Nothing is started and nothing
  // deleted.
  if (IsUninstallerProgram(command.program)) {
    trace::Line("not started: the chained command leads back to the Uninstaller, ", Quoted(command.program).c_str());
    return;
  }

  // Start and wait.
  win::UniqueObject chained = StartAndWait(std::string(), command.program, command.parameters, std::string(), SW_SHOW);

  // The second read: clean up only when it positively finds that the chained uninstaller removed
  // the entry.
  EntryRead second = ReadUninstallEntry(productKey, std::string(), startedThrough);

  // The hand-over: an uninstaller that hands its work to a copy of itself ends at once, and the
  // copy removes the entry later. While the entry still holds the command, wait for the processes
  // that the chained one started, and theirs, reading the entry again as each ends. A process left
  // running once the entry is gone (a web page, say) holds nothing back.
  if (StillHoldsACommand(second) && chained) {
    HandOver handOver(std::move(chained));
    while (StillHoldsACommand(second) && handOver.WaitForAnEnd()) {
      second = ReadUninstallEntry(productKey, std::string(), startedThrough);
      trace::Line("hand-over: entry read again: ", DescribeRead(second).c_str());
    }
  }
  if (!EntryIsGone(second)) {
    trace::Line("second read: ", DescribeRead(second).c_str(), ", no clean-up");
    return;
  }
  trace::Line("second read: ", DescribeRead(second).c_str(), ", cleaning up");

  // The sweep and the directory, where the guard allows them: held open as the folder that it
  // really is until just before its removal. Only an empty directory goes.
  HeldDirectory held = HoldInstallationDirectory(installationDirectory);
  if (held.handle) {
    DeleteMatchingFiles(EnsureTrailingBackslash(installationDirectory, platform::SystemLeadByte) + "*.*", held.folder);
    held.handle.reset();
    if (RemoveDirectoryA(installationDirectory.c_str())) {
      trace::Line("directory removed: ", Quoted(installationDirectory).c_str());
    } else {
      trace::Line("directory kept: ", Quoted(installationDirectory).c_str(), ", error ",
                  trace::Decimal(GetLastError()));
    }
  }

  // The settings keys; the company key only when no other product's key is left under it.
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk", false);
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDeskLite", false);
  DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", false);
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon", true);
  DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon", true);
  trace::Line("clean-up finished");
}
