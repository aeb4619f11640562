// The Uninstaller's work: relocation and chaining, the uninstall run and its clean-up.
#pragma once

#include <windows.h>

#include <string>

// Copies the running program into the Windows directory and chains that copy into the product's
// uninstall entry. Returns the copy's full path.
std::string RelocateSelf(const std::string& productKey, const std::string& ownPath);

// Closes the main application, runs the chained uninstall command, waits for it and, when it has
// removed the uninstall entry, removes what is left of the product.
void RunUninstall(const std::string& productKey);

// Starts a program through the shell and returns when its process has ended. Empty texts are
// left out.
void StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                  const std::string& directory, int showCommand);

// Deletes every plain file matching `mask`, retrying each until 15 s after the sweep began.
void DeleteMatchingFiles(const std::string& mask);

// Deletes a key under `root` with all its subkeys; with `onlyWithoutSubkeys`, only a key that has
// none. Nothing is reported.
void DeleteRegistryKey(HKEY root, const std::string& keyPath, bool onlyWithoutSubkeys);
