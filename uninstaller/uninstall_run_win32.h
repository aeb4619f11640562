// The uninstall run: the Uninstaller's work when it is started with arguments.
#pragma once

#include <string>
#include <vector>

// Closes the main application, runs the chained uninstall command, waits for it and, when it has
// removed the uninstall entry, removes what is left of the product. `arguments` (the run's own,
// split from `commandLine`) tell which value of the entry started the run: its command is the one
// run, with any arguments the caller added behind the chained form's own. Returns the run's exit
// code: the uninstaller's, or one of exit_codes.h.
unsigned long RunUninstall(const std::string& productKey, const std::vector<std::string>& arguments,
                           const std::string& commandLine);

// The clean-up after Windows Installer removed the product (`-cleanup DIRECTORY`, run by the WiX
// kit's action late in a package's removal): once the package's removal has removed the uninstall
// entry, removes what is left, as RunUninstall does after the installer's own uninstaller. Starts
// nothing. Exit code 0.
unsigned long RunCleanUpAfterPackageRemoval(const std::string& productKey, const std::vector<std::string>& arguments);
