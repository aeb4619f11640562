#include "uninstall_run_win32.h"

#include <windows.h>

#include <utility>

#include "application_end_win32.h"
#include "args.h"
#include "chained_entry.h"
#include "chained_start_win32.h"
#include "exit_codes.h"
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

// How often the hand-over looks at the entry and at the copies it follows: the entry's removal is
// seen within this, whatever is still running.
constexpr DWORD kLookAgainMs = 250;
// The longest the hand-over waits for the copies of the chained program, for an uninstall that
// nobody finishes; the run then ends without cleaning up.
constexpr unsigned long long kHandOverLimitMs = 60ull * 60 * 1000;
// How long a copy that removed the entry is given to end, for its exit code.
constexpr ULONGLONG kCopyEndGraceMs = 2000;
constexpr DWORD kCopyEndPollMs = 50;

// The value whose chained form started the run, and how many of the run's arguments are that
// form's own. A management tool removing the product silently starts QuietUninstallString: the
// run's arguments then begin with those of its chained form. Where they begin with
// UninstallString's as well (and no further), or with neither (the hand-over's "start"), it is
// UninstallString.
StartingValue ValueThatStartedTheRun(const std::string& productKey, const std::vector<std::string>& arguments) {
  const EntryRead quiet = ReadUninstallEntry(productKey, std::string(), kQuietUninstallString);
  const std::string quietCommand = quiet.state == EntryRead::Read ? quiet.command : std::string();
  const StartingValue chosen =
      ChooseStartingValue(arguments, ReadChainedCommand(productKey, std::string()), quietCommand);
  if (!quietCommand.empty()) {
    trace::Line(chosen.quiet ? "started through QuietUninstallString: its command is run"
                             : "started through UninstallString, not QuietUninstallString");
  }
  return chosen;
}

// Whether a read found a chained command still in the entry.
bool StillHoldsACommand(const EntryRead& read) { return read.state == EntryRead::Read && !read.command.empty(); }

unsigned long Ends(unsigned long exitCode) {
  trace::Line("exit code ", trace::Decimal(exitCode));
  return exitCode;
}

// What is left of the product once its uninstaller has removed the entry: the sweep and the
// directory, where the guard allows them, held open as the folder that it really is until just
// before its removal (only an empty directory goes); then the settings keys, the company key only
// when no other product's key is left under it.
void CleanUp(const std::string& installationDirectory) {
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

  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk", false);
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDeskLite", false);
  DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", false);
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon", true);
  DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon", true);
  trace::Line("clean-up finished");
}

}  // namespace

unsigned long RunUninstall(const std::string& productKey, const std::vector<std::string>& arguments,
                           const std::string& commandLine) {
  // The close request, and a bounded wait for the application to end: its files are then free for
  // the installer's uninstaller and the sweep, and what it saves on its way out is there before the
  // clean-up.
  AskTheApplicationToEnd();

  // The installation directory, from the file named after " -f" in the chained command.
  const std::string installationDirectory = GetInstallationDirectory(productKey);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());

  // The first read, of the value that started the run: without a chained command there is nothing
  // to start and nothing to delete.
  const StartingValue starting = ValueThatStartedTheRun(productKey, arguments);
  const EntryValue& startedThrough = starting.quiet ? kQuietUninstallString : kUninstallString;
  const EntryRead first = ReadUninstallEntry(productKey, std::string(), startedThrough);
  const std::string& chainedCommand = first.command;
  if (chainedCommand.empty()) {
    trace::Line("nothing started: ", DescribeRead(first).c_str());
    return Ends(first.state == EntryRead::Failed ? exit_codes::kNotRemoved : exit_codes::kNothingToRemove);
  }
  trace::Line("chained command: ", Quoted(chainedCommand).c_str());

  // Expansion and split: started as Windows would start the installer's own entry, with its
  // variables expanded, the machine's only, and with what the caller added behind the chained form's
  // own arguments (a script's " /S"). A variable that the user's environment decides starts nothing
  // and deletes nothing.
  const environment::MachineExpansion expanded = ExpandedCommand(chainedCommand, ExpandWithMachineEnvironment);
  if (!expanded.refusal.empty()) {
    trace::Line("nothing started: ", expanded.refusal.c_str());
    return Ends(exit_codes::kNotRemoved);
  }
  const std::string added =
      starting.ownArguments == 0 ? std::string() : args::TextFrom(commandLine, starting.ownArguments + 1);
  if (!added.empty()) trace::Line("arguments added by the caller, passed on: ", Quoted(added).c_str());
  const SplitCommand command = SplitCommandLine(WithAddedArguments(expanded.text, added));

  // The self-check: never the Uninstaller itself. It would hand the uninstall back to its
  // relocated copy, which would start it again, without end. Nothing is started and nothing
  // deleted.
  if (IsUninstallerProgram(command.program)) {
    trace::Line("not started: the chained command leads back to the Uninstaller, ", Quoted(command.program).c_str());
    return Ends(exit_codes::kNotRemoved);
  }

  // Start and wait. Without a process (the start failed, or the shell started none) the entry
  // normally stays, and the run ends with kNotRemoved below.
  ChainedProcess chained = StartAndWait(std::string(), command.program, command.parameters, std::string(), SW_SHOW);
  unsigned long uninstallerCode = chained.exitCode;

  // The second read: clean up only when it positively finds that the chained uninstaller removed
  // the entry.
  EntryRead second = ReadUninstallEntry(productKey, std::string(), startedThrough);

  // The hand-over: an uninstaller that hands its work to a copy of itself ends at once, and the
  // copy removes the entry later. While the entry still holds the command and such a copy runs,
  // read the entry again every moment; its removal ends the wait even while the copy goes on.
  // Nothing else that the uninstaller left running (a console host, a web page) is waited for.
  if (StillHoldsACommand(second) && chained.process) {
    HandOver handOver(std::move(chained));
    bool givenUp = false;
    const ULONGLONG began = GetTickCount64();
    for (;;) {
      const bool copyRunning = handOver.Look();
      const HandOverStep step =
          NextHandOverStep(StillHoldsACommand(second), copyRunning, GetTickCount64() - began, kHandOverLimitMs);
      if (step == HandOverStep::NoCopyLeft) {
        trace::Line("hand-over: no copy of the chained program is running");
      } else if (step == HandOverStep::LimitReached) {
        trace::Line("hand-over: a copy still runs after ", trace::Decimal(kHandOverLimitMs / 60000),
                    " minutes; no longer waited for");
        givenUp = true;
      }
      if (step == HandOverStep::EntryChanged && copyRunning) {
        // A copy that has just removed the entry ends a moment later, with the code that tells how
        // the uninstall went; one that runs on is not waited for.
        for (const ULONGLONG until = GetTickCount64() + kCopyEndGraceMs; handOver.Look() && GetTickCount64() < until;) {
          Sleep(kCopyEndPollMs);
        }
      }
      if (step != HandOverStep::Wait) break;
      Sleep(kLookAgainMs);
      const EntryRead again = ReadUninstallEntry(productKey, std::string(), startedThrough);
      if (again.state != second.state || again.command != second.command) {
        trace::Line("hand-over: entry read again: ", DescribeRead(again).c_str());
      }
      second = again;
    }
    // The code of the copy that ended last; a copy given up on leaves no code of its own.
    uninstallerCode = exit_codes::AfterTheHandOver(handOver.ExitCode(), givenUp);
  }
  if (!EntryIsGone(second)) {
    trace::Line("second read: ", DescribeRead(second).c_str(), ", no clean-up");
    return Ends(exit_codes::AfterTheUninstaller(uninstallerCode, false));
  }
  trace::Line("second read: ", DescribeRead(second).c_str(), ", cleaning up");

  CleanUp(installationDirectory);
  return Ends(exit_codes::AfterTheUninstaller(uninstallerCode, true));
}

unsigned long RunCleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    trace::Line("clean-up after the package's removal: nothing done, it takes the installation directory as its "
                "one argument");
    return Ends(0);
  }
  const std::string installationDirectory = EnsureTrailingBackslash(arguments[1], platform::SystemLeadByte);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());
  // Only once the package's removal has removed the entry: the same positive read as after an
  // uninstaller's run.
  const EntryRead read = ReadUninstallEntry(productKey, std::string(), kUninstallString);
  if (!EntryIsGone(read)) {
    trace::Line("clean-up after the package's removal: ", DescribeRead(read).c_str(), ", no clean-up");
    return Ends(0);
  }
  trace::Line("clean-up after the package's removal: ", DescribeRead(read).c_str(), ", cleaning up");
  CleanUp(installationDirectory);
  return Ends(0);
}
