// Uninstaller: selects its product from its own file name, then
//   -R            copies itself into the Windows directory and chains that copy into the
//                 product's uninstall entry, then withdraws the deletions that an earlier removal
//                 left to the next restart in the installation directory; where the machine has no
//                 entry of the product and the running person has one of their own, as -R:user;
//   -R:machine    as -R with the machine's entry, whatever the person has;
//   -R:user       copies itself into the person's %LOCALAPPDATA%\Programs\Common and chains that copy
//                 into their own entry (HKEY_CURRENT_USER); nothing of the machine's is touched;
//   -copy         copies itself into the Windows directory, as -R does, and leaves the entry alone;
//   -cleanup DIR  removes what is left once Windows Installer has removed the product;
//   no arguments  copies itself and chains the entry, as -R does, and hands the uninstall over to
//                 the copy;
//   anything else runs the uninstall and its clean-up: of the person's own installation where
//                 their entry is chained to this very program, of the machine's otherwise.
// A mode that acts on the machine's installation (every one but those of a per-user scope) needs an
// elevated token: run without one, the program starts itself again elevated with the same arguments
// before it does anything of the mode, and ends with that run's exit code (1602 where the person
// refuses the elevation, 1603 where it cannot start).
// The exit code of -R says whether the entry is chained, that of -copy whether the Uninstaller is at
// the copy's path (exit_codes.h); the clean-up ends with 0, or with 3010 or 145 where it left files
// (to the restart, or for good); the hand-over ends with 0; the uninstall run ends
// with the uninstaller's own code, or with one of exit_codes.h when it could not run it or the entry
// stayed.
#include <windows.h>

#include "args.h"
#include "chained_start_win32.h"
#include "clean_up_win32.h"
#include "elevation.h"
#include "elevation_win32.h"
#include "exit_codes.h"
#include "failure_report.h"
#include "paths.h"
#include "pending_operations_win32.h"
#include "platform.h"
#include "product.h"
#include "startup.h"
#include "trace.h"
#include "relocation_win32.h"
#include "self_mark_win32.h"
#include "text.h"
#include "uninstall_entry_win32.h"
#include "uninstall_run_win32.h"

namespace {

// The scope of the chaining and the hand-over: the one asked for, or for -R alone the machine's
// wherever it has the product's entry. Only the person's own is traced: the machine's run traces as
// it always has.
Scope ChainingScope(const std::string& productKey, const std::vector<std::string>& arguments) {
  const Scope scope = ChooseScope(RequestedScope(arguments), EntryExists(productKey, Scope::Machine),
                                  EntryExists(productKey, Scope::User));
  if (scope == Scope::User) trace::Line("per-user installation: the person's own entry (HKCU) is chained");
  return scope;
}

// The scope of an uninstall run: the person's own installation where their entry is chained to
// this very program and it runs from their own copy; the machine's otherwise, as always. The copy
// in the Windows directory serves the machine's entry whatever a person's entry names: that entry is
// any program of theirs to write, and the machine's removal runs elevated.
Scope RunScope(const std::string& productKey, const std::string& ownPath) {
  if (!UserEntryNamesProgram(productKey, ownPath)) return Scope::Machine;
  if (!RunsFromUserCopy(ownPath)) {
    trace::Line("the person's entry names this program, but it does not run from the person's own copy: the "
                "machine's installation is removed");
    return Scope::Machine;
  }
  trace::Line("per-user installation: the person's own entry (HKCU) is removed");
  return Scope::User;
}

// The scope that `mode` serves: the chaining's and the hand-over's, the uninstall run's (which serves
// the entry that is chained to this very program); the copy for the clean-up and the clean-up serve
// the machine's installation.
Scope ModeScope(Mode mode, const std::string& productKey, const std::string& ownPath,
                const std::vector<std::string>& arguments) {
  switch (mode) {
    case Mode::Chaining:
    case Mode::HandOver:
      return ChainingScope(productKey, arguments);
    case Mode::Uninstall:
      return RunScope(productKey, ownPath);
    case Mode::PlaceCopy:
    case Mode::CleanUp:
      return Scope::Machine;
  }
  return Scope::Machine;
}

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Chaining:
      return "chaining";
    case Mode::Uninstall:
      return "uninstall";
    case Mode::PlaceCopy:
      return "copy for the clean-up";
    case Mode::CleanUp:
      return "clean-up after the package's removal";
    case Mode::HandOver:
      return "hand-over";
  }
  return "";
}

int Uninstall() {
  const std::string ownPath = platform::OwnPath();
  const std::string productKey = SelectProductKey(paths::FileNamePart(ownPath, platform::SystemLeadByte));
  const std::vector<std::string> arguments = platform::CommandLineArguments();
  const Mode mode = ChooseMode(arguments);
  trace::Line("mode: ", ModeName(mode), ", product key: ", productKey.c_str());

  const bool startedAgain = TakeStartedAgainMark();
  const Scope scope = ModeScope(mode, productKey, ownPath, arguments);
  if (NeedsElevation(mode, scope) && !RunsElevated()) {
    if (startedAgain) {
      trace::Line("elevation: started again to be elevated, but still not elevated: nothing done");
      ExitProcess(trace::ExitCode(exit_codes::kNotElevated));
    }
    ExitProcess(trace::ExitCode(RunAgainElevated(ownPath, args::TextFrom(platform::CommandLine(), 1))));
  }

  unsigned long exitCode = 0;
  switch (mode) {
    case Mode::Chaining: {
      const unsigned long result = RelocateSelf(productKey, ownPath, scope).result;
      // Run by every installation and repair: what it installed must not go at a restart that an
      // earlier removal left files to. The pending deletions are the machine's, and a per-user
      // removal leaves none.
      if (scope == Scope::Machine) WithdrawPendingDeletions(GetInstallationDirectory(productKey));
      exitCode = trace::ExitCode(result);
      break;
    }
    case Mode::PlaceCopy:
      // The clean-up after a package's removal runs the program at the copy's path: only the
      // Uninstaller may be there.
      exitCode = trace::ExitCode(PlaceCopy(ownPath).isUninstaller ? 0 : exit_codes::kNoCopy);
      break;
    case Mode::CleanUp:
      exitCode = RunCleanUpAfterPackageRemoval(productKey, arguments);
      break;
    case Mode::Uninstall:
      exitCode = RunUninstall(productKey, scope, arguments, platform::CommandLine());
      break;
    case Mode::HandOver: {
      // Whatever the chaining achieved, the copy that is there is started.
      const std::string copy = RelocateSelf(productKey, ownPath, scope).copy;
      // Whatever lies at the copy's path when it is not the Uninstaller is never started.
      if (!CarriesSelfMark(copy)) {
        trace::Line("hand-over: nothing started, there is no copy of the Uninstaller at ", text::Quoted(copy).c_str());
        break;
      }
      const std::string directory = paths::DirectoryPart(copy, platform::SystemLeadByte);
      // Started by its full path, not through the shell's associations (StartByFullPath). Not
      // waited for: the copy carries on with the uninstall on its own.
      PROCESS_INFORMATION started = {};
      if (StartByFullPath(copy, "start", directory, SW_SHOW, started)) {
        (void)CloseHandle(started.hThread);
        (void)CloseHandle(started.hProcess);
        trace::Line("hand-over: copy started with \"start\"");
      } else {
        trace::Line("hand-over: copy not started, error ", trace::Decimal(GetLastError()));
      }
      break;
    }
  }
  ExitProcess(exitCode);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  startup::HardenAndName("Uninstaller");
  return failure::RunWithApplicationErrorReport(Uninstall);
}
