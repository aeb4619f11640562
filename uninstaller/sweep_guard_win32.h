// The sweep guard's Windows half: the machine's shared folders, which a clean-up must never sweep.
#pragma once

#include <string>
#include <vector>

#include "unique_handle.h"

// Windows, System32 and its aliases, Program Files and Common Files of both views, every user's
// profile folders, the public profile, and the temporary folders; each as a comparable path.
std::vector<std::string> SharedFolders();

// The installation directory, held open for the sweep: while `handle` is open (without
// FILE_SHARE_DELETE), the folder cannot be renamed, moved or deleted, so no other folder or link
// takes its place. `folder` is the folder it really is (its final path).
struct HeldDirectory {
  win::UniqueObject handle;
  std::string folder;
};

// The installation directory may be swept only when it is a full path of its own, not a root
// and not one of the machine's shared folders; and, opened, when it is no link itself and its final
// path is that same folder, which the guard allows too. Empty when refused. The verdict, naming
// both paths where they differ, goes to the trace.
HeldDirectory HoldInstallationDirectory(const std::string& installationDirectory);
