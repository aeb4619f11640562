// Whether a program file is the Uninstaller: a build of it, under whatever name and in whatever folder.
#pragma once

#include <windows.h>

#include <string>

// Whether the file at the full path `file` carries the self mark. False when there is no such
// file, or it is no program file, or it cannot be read.
bool CarriesSelfMark(const std::string& file);

enum class MarkRead {
  Marked,     // the file carries the self mark
  NotMarked,  // the file was read: it is no program file, or one without the mark
  Unreadable, // its bytes could not be read (GetLastError says why)
};

// Reads the self mark from the file that `file` is open on (with GENERIC_READ), through that
// handle alone; nothing of the file runs.
MarkRead ReadSelfMark(HANDLE file);
