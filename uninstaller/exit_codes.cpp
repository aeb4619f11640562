#include "exit_codes.h"

namespace exit_codes {

unsigned long AfterTheUninstaller(unsigned long uninstallerCode, bool entryGone) {
  if (uninstallerCode == 0 && !entryGone) return kNotRemoved;
  return uninstallerCode;
}

bool CleansUp(unsigned long uninstallerCode, bool entryGone) {
  return entryGone && uninstallerCode != kAnotherRemovalRuns;
}

unsigned long AfterTheHandOver(unsigned long lastCode, bool givenUp) {
  return givenUp && lastCode == 0 ? kHandOverTimedOut : lastCode;
}

unsigned long AfterTheCleanUp(unsigned long code, CleanUpEnd end) {
  const bool success = code == 0 || code == kRestartNeeded;
  if (!success || end == CleanUpEnd::Clean) return code;
  return end == CleanUpEnd::FilesLeft ? kFilesLeft : kRestartNeeded;
}

}  // namespace exit_codes
