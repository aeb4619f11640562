// Reading keys of the registry: subkey names and string values, each read whole.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The names of a key's subkeys. One that cannot be read is passed over, and the names after it
// are still read.
std::vector<std::string> SubkeyNames(HKEY key);

// A string value read whole; an expandable value with its variables expanded. Empty when the
// value is missing or of another type.
std::string ExpandedStringValue(HKEY key, const char* valueName);

// "HKCU\" or "HKLM\", to name a key in the trace.
const char* RootName(HKEY root);
