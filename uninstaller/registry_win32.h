// Reading keys of the registry: subkey names and string values, each read whole.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The names of a key's subkeys. One that cannot be read is passed over, and the names after it
// are still read.
std::vector<std::string> SubkeyNames(HKEY key);

// A string value read whole, as it is stored; `type` (when given) receives REG_SZ or REG_EXPAND_SZ.
// Empty, and REG_NONE, when the value is missing or of another type.
std::string StringValue(HKEY key, const char* valueName, DWORD* type = nullptr);

// A string value read whole; an expandable value with the machine's variables expanded (never
// the environment's, which is the user's). Empty when the value is missing or of another type.
std::string ExpandedStringValue(HKEY key, const char* valueName);

// "HKCU\" or "HKLM\", to name a key in the trace.
const char* RootName(HKEY root);
