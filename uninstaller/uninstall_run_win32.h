// The uninstall run: the Uninstaller's work when it is started with arguments.
#pragma once

#include <string>

// Closes the main application, runs the chained uninstall command, waits for it and, when it has
// removed the uninstall entry, removes what is left of the product.
void RunUninstall(const std::string& productKey);
