// Which product an Uninstaller serves, and which mode its command line asks for.
#pragma once

#include <string>
#include <vector>

// The product key selected by tags in the program's own file name (not its directory).
// Later tags in the table override earlier ones; without a tag it is "NumiDeskLite".
std::string SelectProductKey(const std::string& ownFileName);

enum class Mode {
  Chaining,   // exactly one argument, "-R", "-R:USER" or "-R:MACHINE" after upper-casing
  PlaceCopy,  // exactly one argument, "-COPY" after upper-casing: the copy in the Windows directory
              // only, as the Windows Installer kit needs it before a package's removal
  CleanUp,    // first argument "-CLEANUP" after upper-casing: the clean-up after Windows Installer
              // removed the product, the installation directory as the second argument
  Uninstall,  // any other arguments
  HandOver,   // no arguments
};

Mode ChooseMode(const std::vector<std::string>& arguments);

// Whose installation a run serves: the machine's (its entry under HKEY_LOCAL_MACHINE, the copy in
// the Windows directory) or the running person's own (its entry under HKEY_CURRENT_USER, the copy
// in their %LOCALAPPDATA%\Programs\Common).
enum class Scope { Machine, User };

// The scope that the chaining's argument asks for: "-R:USER" the person's, "-R:MACHINE" the
// machine's, after upper-casing; Either for "-R" alone and for the hand-over (no arguments).
enum class ScopeRequest { Either, Machine, User };
ScopeRequest RequestedScope(const std::vector<std::string>& arguments);

// The scope that the chaining (and the hand-over) serves: the one asked for; for Either the
// machine's wherever its entry exists (as "-R" always did), the person's where only theirs does,
// and the machine's where neither does (it then says that there is no entry to chain).
Scope ChooseScope(ScopeRequest request, bool machineEntryExists, bool userEntryExists);
