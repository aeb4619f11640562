// Relocation: the Uninstaller's copy in the Windows directory, chained into the uninstall entry.
#pragma once

#include <string>

// Copies the running program into the Windows directory and chains that copy into the product's
// uninstall entry. Returns the copy's full path.
std::string RelocateSelf(const std::string& productKey, const std::string& ownPath);
