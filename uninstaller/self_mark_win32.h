// Whether a program that the Uninstaller is about to start is the Uninstaller itself.
#pragma once

#include <string>

// Whether `program`, found as the shell finds a program (as given, else along the search path,
// with ".exe" added when it has no extension), is a build of the Uninstaller: a file that carries
// the self mark, under whatever name and in whatever folder. False when no such file is found.
bool IsUninstallerProgram(const std::string& program);
