// The product's settings keys: deleted with their subkeys, or only when they have none.
#pragma once

#include <windows.h>

#include <string>

// Deletes a key under `root` with all its subkeys; with `onlyWithoutSubkeys`, only a key that has
// none. Nothing is reported.
void DeleteRegistryKey(HKEY root, const std::string& keyPath, bool onlyWithoutSubkeys);
