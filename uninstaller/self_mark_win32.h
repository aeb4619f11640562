// Whether a program file is the Uninstaller: a build of it, under whatever name and in whatever folder.
#pragma once

#include <string>

// Whether the file at the full path `file` carries the self mark. False when there is no such
// file, or it is no program file, or it cannot be read.
bool CarriesSelfMark(const std::string& file);
