#include "clean_up_win32.h"

#include <windows.h>

#include "chained_entry.h"
#include "clean_up_mark_win32.h"
#include "code_page_win32.h"
#include "link_checks_win32.h"
#include "platform.h"
#include "removal_lock_win32.h"
#include "settings_keys_win32.h"
#include "sweep_guard.h"
#include "sweep_guard_win32.h"
#include "sweep_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"

using text::Quoted;

namespace {

// Removes the held directory through its handle, once it is empty: marked for deletion, it goes
// when the handle closes. Nothing but that handle names it, so nothing can have taken its place.
// False, with GetLastError set, when it stays (not empty: ERROR_DIR_NOT_EMPTY).
bool RemoveHeldDirectory(HeldDirectory& held) {
  if (held.deletion != ERROR_SUCCESS) {
    SetLastError(held.deletion);
    return false;
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (!SetFileInformationByHandle(held.handle.get(), FileDispositionInfo, &disposition, sizeof(disposition))) {
    return false;
  }
  held.handle.reset();
  return true;
}

// Keeps each trace line of the clean-up, for the package's last step to read.
void Record(const char* line, void* lines) { static_cast<std::vector<std::string>*>(lines)->push_back(line); }


}  // namespace

// What is left of the product once the uninstaller has removed the entry: the sweep and the
// directory, where the guard allows them, held open as the folder that it really is until it goes
// through that same handle (only an empty directory goes; where files were left to the next
// restart, the directory goes then too, once empty); then the settings keys, the company key only
// when no other product's key is left under it.
exit_codes::CleanUpEnd CleanUp(const std::string& installationDirectory, const std::string& productKey, Scope scope) {
  SweepResult swept;
  bool directoryLeft = false;  // the directory stays for another reason than what is in it
  HeldDirectory held = HoldInstallationDirectory(installationDirectory);
  if (!held.handle && held.unheld != ERROR_SUCCESS) {
    // There, but not to be opened or held: another program holds it, say. Every file stays.
    directoryLeft = true;
    trace::Line("directory left: ", Quoted(installationDirectory).c_str(), " could not be held, error ",
                trace::Decimal(held.unheld));
  }
  if (held.handle) {
    swept = DeleteDirectoryFiles(EnsureTrailingBackslash(installationDirectory, platform::SystemLeadByte), held.folder,
                                 held.handle.get(), scope);
    if (RemoveHeldDirectory(held)) {
      trace::Line("directory removed: ", Quoted(installationDirectory).c_str());
    } else {
      const DWORD error = GetLastError();
      trace::Line("directory kept: ", Quoted(installationDirectory).c_str(), ", error ", trace::Decimal(error));
      // After its files, so that it is empty when its turn comes at the restart; by the name its
      // handle shows, not by the path as written. A per-user sweep leaves nothing to the restart.
      const bool atRestart =
          swept.atRestart != 0 &&
          DeleteAtRestart(held.handle.get(), WideFinalPathOf(held.handle.get()), installationDirectory);
      held.handle.reset();
      if (atRestart) {
        trace::Line("directory removed at the next restart, once empty: ", Quoted(installationDirectory).c_str());
      } else if (error != ERROR_DIR_NOT_EMPTY) {
        // Not for what is left in it (names that begin with a dot, subfolders: by rule), but
        // because it could not be removed (another program holds it): it is left.
        directoryLeft = true;
      }
    }
  }

  if (scope == Scope::User) {
    // The person's own counterparts of the machine's keys; nothing of the machine's.
    DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", false);
    DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDeskLite", false);
    DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon", true);
  } else {
    // The person's keys belong to their own installation where they have one beside the machine's.
    const bool userInstallationBeside = EntryExists(productKey, Scope::User);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk", false);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDeskLite", false);
    if (!userInstallationBeside) DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", false);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon", true);
    if (!userInstallationBeside) {
      DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon", true);
    } else {
      trace::Line("the person's settings keys stay: they belong to their own installation of the product, whose "
                  "entry is under HKCU\\");
    }
  }
  trace::Line("clean-up finished");
  if (swept.left != 0 || directoryLeft) return exit_codes::CleanUpEnd::FilesLeft;
  return swept.atRestart != 0 ? exit_codes::CleanUpEnd::RestartNeeded : exit_codes::CleanUpEnd::Clean;
}

namespace {

unsigned long CleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    trace::Line("clean-up after the package's removal: nothing done, it takes the installation directory as its "
                "one argument");
    return trace::ExitCode(0);
  }
  // The folder as it was given: where the ANSI code page cannot hold it, the text read names
  // another folder ("Łódź" reads as "Lodz"), which is never swept.
  if (!platform::CommandLineIsWholeText()) {
    trace::Line("clean-up after the package's removal: nothing done, the command line read is not its whole text: "
                "the ANSI code page ", trace::Decimal(platform::AnsiCodePage()), " cannot hold some of its characters");
    return trace::ExitCode(0);
  }
  const std::string installationDirectory = EnsureTrailingBackslash(arguments[1], platform::SystemLeadByte);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());
  // The removal lock, not waited for: a removal through the entry holds it while it waits for the
  // msiexec that runs this, and cleans up itself once msiexec has ended.
  const RemovalLock lock(productKey);
  if (lock.heldByAnother()) {
    trace::Line("clean-up after the package's removal: nothing done, another removal of the product runs (it holds "
                "the removal lock) and cleans up once the entry is gone");
    return trace::ExitCode(0);
  }
  // Only once the package's removal has removed the entry: the same positive read as after an
  // uninstaller's run.
  const EntryRead read = ReadUninstallEntry(productKey, std::string(), kUninstallString);
  if (!EntryIsGone(read)) {
    trace::Line("clean-up after the package's removal: ", DescribeRead(read).c_str(), ", no clean-up");
    return trace::ExitCode(0);
  }
  trace::Line("clean-up after the package's removal: ", DescribeRead(read).c_str(), ", cleaning up");
  return trace::ExitCode(exit_codes::AfterTheCleanUp(0, CleanUp(installationDirectory, productKey)));
}

}  // namespace

// Windows Installer ignores what a commit action ends with, and it cannot ask for the restart: the
// clean-up leaves its exit code and its lines where the package's last step reads them.
unsigned long RunCleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments) {
  std::vector<std::string> lines;
  trace::SetRecorder(Record, &lines);
  const unsigned long exitCode = CleanUpAfterPackageRemoval(productKey, arguments);
  trace::SetRecorder(nullptr, nullptr);
  LeaveCleanUpMark(productKey, exitCode, lines);
  return exitCode;
}
