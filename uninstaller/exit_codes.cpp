#include "exit_codes.h"

namespace exit_codes {

unsigned long AfterTheUninstaller(unsigned long uninstallerCode, bool entryGone) {
  if (uninstallerCode == 0 && !entryGone) return kNotRemoved;
  return uninstallerCode;
}

unsigned long AfterTheHandOver(unsigned long lastCode, bool givenUp) {
  return givenUp && lastCode == 0 ? kHandOverTimedOut : lastCode;
}

}  // namespace exit_codes
