// The clean-up: what is left of the product once the uninstall entry is gone, after the
// installer's own uninstaller (the uninstall run) or after Windows Installer's removal (-cleanup).
#pragma once

#include <string>
#include <vector>

#include "exit_codes.h"

// Removes what is left in the installation directory, the directory, and the settings keys; says
// what is left of the files that it tried.
exit_codes::CleanUpEnd CleanUp(const std::string& installationDirectory);

// The clean-up after Windows Installer removed the product (`-cleanup DIRECTORY`, run by the WiX
// kit's commit action once a package's removal is committed): once the removal has removed the
// uninstall entry, removes what is left, as the uninstall run does after the installer's own
// uninstaller. Starts nothing. Exit code 0, or the clean-up's own: 3010 where files were left to
// the next restart, 145 where files were left.
unsigned long RunCleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments);
