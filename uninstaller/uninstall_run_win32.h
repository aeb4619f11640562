// The uninstall run: the Uninstaller's work when it is started with arguments.
#pragma once

#include <string>
#include <vector>

#include "product.h"

// Closes the main application, runs the chained uninstall command, waits for it and, when it has
// removed the uninstall entry, removes what is left of the product. `arguments` (the run's own,
// split from `commandLine`) tell which value of the entry started the run: its command is the one
// run, with any arguments the caller added behind the chained form's own. Returns the run's exit
// code: the uninstaller's, or one of exit_codes.h. The entry, the lock and the clean-up are those
// of `scope`: the machine's, or the running person's per-user installation.
unsigned long RunUninstall(const std::string& productKey, Scope scope, const std::vector<std::string>& arguments,
                           const std::string& commandLine);
