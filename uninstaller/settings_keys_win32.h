// The product's settings keys: deleted with their subkeys, or only when they have none.
#pragma once

#include <windows.h>

#include <string>

// Deletes a key under `root` with all its subkeys; with `onlyWithoutSubkeys`, the key alone, and only
// while it has none (see DeleteOpenKey). Nothing is reported but the trace.
void DeleteRegistryKey(HKEY root, const std::string& keyPath, bool onlyWithoutSubkeys);

// Deletes the open key `key` itself, through its handle: never by a name, which could be opened
// through a link, and never with its subkeys: a key that has a subkey is refused (the system's
// error comes back) and stays.
LONG DeleteOpenKey(HKEY key);

// The deletion of an open key counted without subkeys (the company key): the key alone, through its
// handle (DeleteOpenKey), refused when a subkey has been made under it since.
LONG DeleteKeyWithoutSubkeys(HKEY key);
