// Setcopy's path rules over ANSI byte strings: the directory a path names, with its separator,
// and the extension that selects the files to copy.
#pragma once

#include <string>

#include "paths.h"

namespace setcopy {

// The directory part of `path` with a "\" added: C:\Apps\Tool\a.dll gives C:\Apps\Tool\,
// C:a.dll gives C:\ (the root of that drive), C:\Target\ stays C:\Target\. Empty when the path
// has no directory part (a bare file name).
std::string DirectoryWithSeparator(const std::string& path, paths::LeadByteTest isLead);

// Everything from the last "." to the end, the dot included, when that dot comes after the last
// "\" and ":"; empty otherwise. a.tar.gz gives .gz, "name." gives ".", "C:\v1.0\name" gives "".
std::string Extension(const std::string& path, paths::LeadByteTest isLead);

// The search mask of the files to copy: "*" followed by the extension of `path`.
std::string ExtensionMask(const std::string& path, paths::LeadByteTest isLead);

}  // namespace setcopy
