// Whether a program file is the Uninstaller: a build of it, under whatever name and in whatever folder.
#pragma once

#include <string>

// Whether the file at the full path `file` carries the self mark. False when there is no such
// file, or it is no program file, or it cannot be read.
bool CarriesSelfMark(const std::string& file);

// Whether `program`, found as the shell finds a program (as given, else along the search path,
// with ".exe" added when it has no extension), is a build of the Uninstaller: a file that carries
// the self mark, under whatever name and in whatever folder. False when no such file is found.
bool IsUninstallerProgram(const std::string& program);
