#include "clean_up_win32.h"

#include <windows.h>

#include "chained_entry.h"
#include "platform.h"
#include "settings_keys_win32.h"
#include "sweep_guard_win32.h"
#include "sweep_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"

using text::Quoted;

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

unsigned long RunCleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    trace::Line("clean-up after the package's removal: nothing done, it takes the installation directory as its "
                "one argument");
    return trace::ExitCode(0);
  }
  const std::string installationDirectory = EnsureTrailingBackslash(arguments[1], platform::SystemLeadByte);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());
  // Only once the package's removal has removed the entry: the same positive read as after an
  // uninstaller's run.
  const EntryRead read = ReadUninstallEntry(productKey, std::string(), kUninstallString);
  if (!EntryIsGone(read)) {
    trace::Line("clean-up after the package's removal: ", DescribeRead(read).c_str(), ", no clean-up");
    return trace::ExitCode(0);
  }
  trace::Line("clean-up after the package's removal: ", DescribeRead(read).c_str(), ", cleaning up");
  CleanUp(installationDirectory);
  return trace::ExitCode(0);
}
