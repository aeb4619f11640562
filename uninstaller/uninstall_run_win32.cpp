#include "uninstall_run_win32.h"

#include <windows.h>

#include <utility>

#include "application_end_win32.h"
#include "args.h"
#include "chained_entry.h"
#include "chained_start_win32.h"
#include "clean_up_win32.h"
#include "exit_codes.h"
#include "hand_over_win32.h"
#include "machine_environment_win32.h"
#include "removal_lock_win32.h"
#include "self_mark_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"

using text::Quoted;

namespace {

// The value whose chained form started the run, and how many of the run's arguments are that
// form's own. A management tool removing the product silently starts QuietUninstallString: the
// run's arguments then begin with those of its chained form. Where they begin with
// UninstallString's as well (and no further), or with neither (the hand-over's "start"), it is
// UninstallString.
StartingValue ValueThatStartedTheRun(const std::string& productKey, Scope scope,
                                     const std::vector<std::string>& arguments) {
  const EntryRead quiet = ReadUninstallEntry(productKey, std::string(), kQuietUninstallString, scope);
  const std::string quietCommand = quiet.state == EntryRead::Read ? quiet.command : std::string();
  const StartingValue chosen =
      ChooseStartingValue(arguments, ReadChainedCommand(productKey, std::string(), scope), quietCommand);
  if (!quietCommand.empty()) {
    trace::Line(chosen.quiet ? "started through QuietUninstallString: its command is run"
                             : "started through UninstallString, not QuietUninstallString");
  }
  return chosen;
}

}  // namespace

unsigned long RunUninstall(const std::string& productKey, Scope scope, const std::vector<std::string>& arguments,
                           const std::string& commandLine) {
  // One removal of the product at a time, held until the run ends: a second one starts nothing and
  // says so, as Windows Installer does while another installation runs, and is tried again later.
  const RemovalLock lock(productKey, scope);
  if (lock.heldByAnother()) {
    trace::Line("nothing started: another removal of the product runs (it holds the removal lock)");
    return trace::ExitCode(exit_codes::kAnotherRemovalRuns);
  }

  // The close request, and a bounded wait for the application to end: its files are then free for
  // the installer's uninstaller and the sweep, and what it saves on its way out is there before the
  // clean-up.
  AskTheApplicationToEnd();

  // The installation directory, from the file named after " -f" in the chained command.
  const std::string installationDirectory = GetInstallationDirectory(productKey, scope);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());

  // The first read, of the value that started the run: without a chained command there is nothing
  // to start and nothing to delete.
  const StartingValue starting = ValueThatStartedTheRun(productKey, scope, arguments);
  const EntryValue& startedThrough = starting.quiet ? kQuietUninstallString : kUninstallString;
  const EntryRead first = ReadUninstallEntry(productKey, std::string(), startedThrough, scope);
  const std::string& chainedCommand = first.command;
  if (chainedCommand.empty()) {
    trace::Line("nothing started: ", DescribeRead(first).c_str());
    return trace::ExitCode(first.state == EntryRead::Failed ? exit_codes::kNotRemoved : exit_codes::kNothingToRemove);
  }
  trace::Line("chained command: ", Quoted(chainedCommand).c_str());

  // Expansion and split: started as Windows would start the installer's own entry, with its
  // variables expanded, the machine's only, and with what the caller added behind the chained form's
  // own arguments (a script's " /S"). A variable that the user's environment decides starts nothing
  // and deletes nothing.
  const environment::MachineExpansion expanded = ExpandedCommand(chainedCommand, ExpandWithMachineEnvironment);
  if (!expanded.refusal.empty()) {
    trace::Line("nothing started: ", expanded.refusal.c_str());
    return trace::ExitCode(exit_codes::kNotRemoved);
  }
  const std::string added =
      starting.ownArguments == 0 ? std::string() : args::TextFrom(commandLine, starting.ownArguments + 1);
  if (!added.empty()) trace::Line("arguments added by the caller, passed on: ", Quoted(added).c_str());
  const SplitCommand command = SplitCommandLine(WithAddedArguments(expanded.text, added));

  // The program, found once, only where an administrator put it: a full path, or a program of the
  // system or Windows directory named alone. Never through the current directory or a user's PATH.
  const FoundProgram program = FindChainedProgram(command.program);
  if (program.path.empty()) {
    trace::Line("nothing started: ", program.refusal.c_str());
    return trace::ExitCode(exit_codes::kNotRemoved);
  }

  // The self-check, on the file that is to be started: never the Uninstaller itself. It would hand
  // the uninstall back to its relocated copy, which would start it again, without end. Nothing is
  // started and nothing deleted.
  if (CarriesSelfMark(program.path)) {
    trace::Line("not started: the chained command leads back to the Uninstaller, ", Quoted(program.path).c_str());
    return trace::ExitCode(exit_codes::kNotRemoved);
  }

  // Start and wait. Without a process (the start failed, or the shell started none) the entry
  // normally stays, and the run ends with kNotRemoved below.
  ChainedProcess chained = StartAndWait(program.path, command.parameters, SW_SHOW);

  // The second read, through the hand-over of an uninstaller that hands its work to a copy of
  // itself: clean up only when it positively finds that the uninstaller removed the entry.
  const EntryRead afterTheUninstaller = ReadUninstallEntry(productKey, std::string(), startedThrough, scope);
  const HandOverEnd end = WaitThroughTheHandOver(std::move(chained), afterTheUninstaller, productKey, startedThrough, scope);
  const EntryRead& second = end.lastRead;
  const unsigned long uninstallerCode = end.uninstallerCode;
  if (!EntryIsGone(second)) {
    trace::Line("second read: ", DescribeRead(second).c_str(), ", no clean-up");
    return trace::ExitCode(exit_codes::AfterTheUninstaller(uninstallerCode, false));
  }
  // Another installation runs, and it took the entry out within its own transaction: it may still
  // roll back and put the product back, so nothing of it is deleted.
  if (!exit_codes::CleansUp(uninstallerCode, true)) {
    trace::Line("second read: ", DescribeRead(second).c_str(), ", but the uninstaller ended with ",
                trace::Decimal(uninstallerCode), ": another installation is in progress, no clean-up");
    return trace::ExitCode(exit_codes::AfterTheUninstaller(uninstallerCode, true));
  }
  trace::Line("second read: ", DescribeRead(second).c_str(), ", cleaning up");

  // The clean-up: the files, the directory, the settings keys. Its code says what is left: files
  // left to the next restart, or files left for good.
  const exit_codes::CleanUpEnd cleanUp = CleanUp(installationDirectory, productKey, scope);
  return trace::ExitCode(exit_codes::AfterTheCleanUp(exit_codes::AfterTheUninstaller(uninstallerCode, true), cleanUp));
}
