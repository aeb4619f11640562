// The clean-up: what is left of the product once the uninstall entry is gone, after the
// installer's own uninstaller (the uninstall run) or after Windows Installer's removal (-cleanup).
#pragma once

#include <string>
#include <vector>

#include "exit_codes.h"
#include "product.h"

// Removes what is left in the installation directory, the directory, and the settings keys; says
// what is left of the files that it tried. For the machine's installation (`scope` Machine): the
// keys under HKEY_LOCAL_MACHINE and the person's own, but where the running person also has a
// per-user installation of `productKey`, their keys stay, which are that installation's. For a
// per-user one: the running person's keys only, nothing under HKEY_LOCAL_MACHINE, and nothing left
// to a restart.
exit_codes::CleanUpEnd CleanUp(const std::string& installationDirectory, const std::string& productKey,
                               Scope scope = Scope::Machine);

// The clean-up after Windows Installer removed the product (`-cleanup DIRECTORY`, run by the WiX
// kit's commit action once a package's removal is committed): once the removal has removed the
// uninstall entry, removes what is left, as the uninstall run does after the installer's own
// uninstaller. Starts nothing. Exit code 0, or the clean-up's own: 3010 where files were left to
// the next restart, 145 where files were left.
unsigned long RunCleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments);
