#include "exit_codes.h"

namespace exit_codes {

unsigned long AfterTheUninstaller(unsigned long uninstallerCode, bool entryGone) {
  if (uninstallerCode == 0 && !entryGone) return kNotRemoved;
  return uninstallerCode;
}

}  // namespace exit_codes
