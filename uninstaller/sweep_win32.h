// The sweep of the installation directory: its plain files, retried until a deadline.
#pragma once

#include <windows.h>

#include <string>

#include "product.h"

// What became of the files that the sweep tried.
struct SweepResult {
  unsigned long deleted = 0;
  unsigned long atRestart = 0;  // still in use at the deadline: left to Windows to delete at the next restart
                                // (or deleted, its name kept by another program: the directory is left)
  unsigned long left = 0;       // still in use at the deadline, and not left to the restart either
  unsigned long kept = 0;       // kept by the safety rules: a link not removable as a link, a file of several names
};

// Deletes every plain file of the held directory (`directory` is its path as written, with its
// trailing backslash, for the trace alone), retrying each until 15 s after the sweep began. The
// names are read through `heldDirectory`, the handle that holds the directory, and each file is
// opened relative to that handle, at every try and for the restart: they are that folder's whatever
// its path leads to by now. `folder` is the folder that it really is (the held directory's final path): only
// a file that opens as a file of that folder has its attributes reset; a link is removed as a link,
// never followed. A file still in use at the deadline is left to Windows to delete at the next
// restart, but only where only administrators may change the directory (`heldDirectory`, held
// open with READ_CONTROL): anywhere else, a link made before the restart could send the deletion
// elsewhere, and the file stays. For a per-user installation (`scope` User) nothing is left to the
// restart at all: that needs an administrator, and a file still in use stays.
SweepResult DeleteDirectoryFiles(const std::string& directory, const std::string& folder, HANDLE heldDirectory,
                                 Scope scope = Scope::Machine);

// Leaves `finalPath` (where `handle`, on a file or on a directory that Windows removes only if it is
// empty then, shows it: WideFinalPathOf) to Windows to delete at the next restart, where that path
// still leads to what `handle` is on (NamesSameFile); says why not in the trace, naming it
// `shownAs`.
bool DeleteAtRestart(HANDLE handle, const std::wstring& finalPath, const std::string& shownAs);
