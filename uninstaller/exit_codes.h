// The Uninstaller's exit codes: the uninstall run's tells a management tool whether the product is
// gone; the chaining's tells an installer whether the entry is chained, and the copy's whether the
// clean-up may run the program at the copy's path.
#pragma once

namespace exit_codes {

// -R: the entry is not chained: there is no copy of the Uninstaller to name (its path lost to the
// code page, another program under its name, the copy failed with no earlier copy there) or a value
// of the entry could not be read or written (as Windows Installer's ERROR_INSTALL_FAILURE).
constexpr unsigned long kNotChained = 1603;
// -R: there is no uninstall entry to chain, or no uninstall command in it (as Windows Installer's
// ERROR_UNKNOWN_PRODUCT).
constexpr unsigned long kNoEntryToChain = 1605;
// -copy: what lies at the copy's path is not the Uninstaller (another program, or nothing: its path
// lost to the code page, the copy failed), so the clean-up after a package's removal must not run it.
constexpr unsigned long kNoCopy = 1603;

// Nothing to remove: the product's uninstall entry does not exist, or holds no command (as
// Windows Installer's ERROR_UNKNOWN_PRODUCT).
constexpr unsigned long kNothingToRemove = 1605;
// The product is still there: the uninstall command was not started (the run refused it, the
// entry could not be read, or the start failed), or it ended with 0 but left the entry (as
// Windows Installer's ERROR_INSTALL_FAILURE).
constexpr unsigned long kNotRemoved = 1603;
// The uninstaller's copy was still at work when the longest hand-over wait ran out, and the entry
// was still there (ERROR_TIMEOUT).
constexpr unsigned long kHandOverTimedOut = 1460;
// Another removal of the product runs (it holds the product's removal lock), or the uninstaller
// ended with this code itself (Windows Installer: another installation is in progress): nothing was
// deleted, and a management tool tries again later (ERROR_INSTALL_ALREADY_RUNNING).
constexpr unsigned long kAnotherRemovalRuns = 1618;

// A mode that acts on the machine's installation ran without an elevated token, and the person
// said no when Windows asked to start it again elevated: nothing was done (as Windows Installer's
// ERROR_INSTALL_USEREXIT).
constexpr unsigned long kElevationRefused = 1602;
// Such a mode could not be started again elevated for another reason, or the run started again
// still had no elevated token: nothing was done (as Windows Installer's ERROR_INSTALL_FAILURE).
constexpr unsigned long kNotElevated = 1603;

// The clean-up left files of the product to Windows to delete at the next restart, and nothing
// else behind (as Windows Installer's ERROR_SUCCESS_REBOOT_REQUIRED): removed, restart needed.
constexpr unsigned long kRestartNeeded = 3010;
// The clean-up left files of the product that it could neither delete nor leave to the next
// restart (ERROR_DIR_NOT_EMPTY): the entry is gone, the files that the trace names are not.
constexpr unsigned long kFilesLeft = 145;

// What the clean-up left of the files that it tried to delete. Files that stay by rule (names that
// begin with a dot, subfolders, a directory the guard refuses, a link or a file of several names
// that the sweep's safety rules keep) are not counted.
enum class CleanUpEnd { Clean, RestartNeeded, FilesLeft };

// The exit code of a run whose uninstall command ended with `uninstallerCode`: that code, except
// that a 0 stands for success only where the entry has gone.
unsigned long AfterTheUninstaller(unsigned long uninstallerCode, bool entryGone);

// Whether the clean-up may run after an uninstall command that ended with `uninstallerCode`: only
// once the entry has gone, and never after kAnotherRemovalRuns: then another installation took the
// entry out within its own transaction, which may still roll back and put the product back.
bool CleansUp(unsigned long uninstallerCode, bool entryGone);

// The uninstaller's code after a hand-over: that of the copy that ended last (the chained
// process's own while none has ended), or kHandOverTimedOut where the wait gave up on a copy still
// at work and no copy has ended with a code of its own.
unsigned long AfterTheHandOver(unsigned long lastCode, bool givenUp);

// The exit code once the clean-up has ended as `end`, where the run would otherwise end with `code`:
// files left outrank a restart needed, which outranks success; any other code stands.
unsigned long AfterTheCleanUp(unsigned long code, CleanUpEnd end);

}  // namespace exit_codes
