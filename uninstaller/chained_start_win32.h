// Starting the chained uninstall command and waiting for it.
#pragma once

#include <string>

// Starts a program through the shell and returns when its process has ended. Empty texts are
// left out.
void StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                  const std::string& directory, int showCommand);
