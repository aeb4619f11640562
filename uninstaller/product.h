// Which product an Uninstaller serves, and which mode its command line asks for.
#pragma once

#include <string>
#include <vector>

// The product key selected by tags in the program's own file name (not its directory).
// Later tags in the table override earlier ones; without a tag it is "NumiDeskLite".
std::string SelectProductKey(const std::string& ownFileName);

enum class Mode {
  Chaining,   // exactly one argument, "-R" after upper-casing
  PlaceCopy,  // exactly one argument, "-COPY" after upper-casing: the copy in the Windows directory
              // only, as the Windows Installer kit needs it before a package's removal
  CleanUp,    // first argument "-CLEANUP" after upper-casing: the clean-up after Windows Installer
              // removed the product, the installation directory as the second argument
  Uninstall,  // any other arguments
  HandOver,   // no arguments
};

Mode ChooseMode(const std::vector<std::string>& arguments);
