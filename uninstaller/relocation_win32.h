// Relocation: the Uninstaller's copy in the Windows directory (for a per-user installation, in the
// person's %LOCALAPPDATA%\Programs\Common), chained into the uninstall entry of the same scope.
#pragma once

#include <string>

#include "product.h"

struct PlacedCopy {
  std::string path;            // the copy's full path: the copy's directory and the own file name
  bool isThisProgram = false;  // this program's copy is there: written now, or the program is it
  bool isUninstaller = false;  // the file there carries the Uninstaller's mark (this program's
                               // copy, or an earlier one that could not be replaced)
};

// Copies the running program into the copy's directory of `scope` (the Windows directory, or the
// person's %LOCALAPPDATA%\Programs\Common, made where missing), replacing only an earlier copy of
// the Uninstaller; another program under the copy's name stays as it is.
PlacedCopy PlaceCopy(const std::string& ownPath, Scope scope = Scope::Machine);

// Whether the program runs from the person's own copy: %LOCALAPPDATA%\Programs\Common and its own
// file name, as PlaceCopy makes it for a per-user installation (nothing is made here).
bool RunsFromUserCopy(const std::string& ownPath);

struct Relocation {
  std::string copy;      // the copy's full path
  unsigned long result;  // 0, or the chaining's exit code from exit_codes.h: why it did not chain
};

// Places the copy of `scope` and chains it into the product's uninstall entry of that scope (the
// machine's under HKEY_LOCAL_MACHINE, or the person's under HKEY_CURRENT_USER): UninstallString, and
// QuietUninstallString where the entry has one. The result is 0 when both are chained in front of
// a copy of the Uninstaller (this program's, or an earlier one that could not be replaced);
// kNoEntryToChain when there is no entry or no command in it; kNotChained when there is no copy of
// the Uninstaller to name (the copy path lost to the code page, another program there, the copy
// not written) or a value could not be read or written.
Relocation RelocateSelf(const std::string& productKey, const std::string& ownPath, Scope scope = Scope::Machine);
