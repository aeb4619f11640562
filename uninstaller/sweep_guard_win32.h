// The sweep guard's Windows half: the places a clean-up must never sweep, and the installation
// directory opened and judged as the folder it really is.
#pragma once

#include <string>
#include <vector>

#include "sweep_guard.h"
#include "unique_handle.h"

// With everything inside them: the Windows directory (System32 and its aliases with it), and a
// person's own folders (Desktop, Documents, Downloads, Pictures, Music, Videos, Favorites,
// OneDrive) in every profile the machine has, and wherever the running account's, or a signed-in
// person's, are redirected. Themselves only: Program Files and Common Files of both views,
// ProgramData, the profiles folder and every profile, the application-data folders (LocalLow too)
// and the Start Menu with its Programs and Startup of every profile, of the running account and of
// the machine, and the temporary folders. Each once, as the system spells it.
std::vector<RefusedPlace> RefusedPlaces();

// The refused places as the guard compares them (see platform::ComparablePath): each as it is
// written, and each also by the folder it leads to (its final path, which is in its long form),
// where a link on the way (C:\Users a junction to D:\Users, a person's Documents a link) or a
// short name makes that another path. Each place is opened once, following links (but see below). The long form
// of a place as written is read only when it is there but its final path cannot be had: a directory
// is swept only when its final path is its own long path, which then meets every place's final path.
// Where the installation directory `directory` lies on a local drive, a place on the network is not
// opened (OpensPlace), so that a server that cannot be reached does not hold up the removal: it is
// compared as written, and the trace says so.
std::vector<RefusedPlace> ComparablePlaces(const std::vector<RefusedPlace>& places, const std::string& directory);

// The installation directory, held open for the sweep: while `handle` is open (without
// FILE_SHARE_DELETE), the folder cannot be renamed, moved or deleted, and on Windows no folder above
// it can be renamed either, so no other folder or link takes its place (Wine lets a folder above be
// renamed). `folder` is the folder it really is (its final path).
struct HeldDirectory {
  win::UniqueObject handle;
  std::string folder;
  // Why `handle` may not delete the directory (no right to, or another program holds it without
  // sharing its deletion); ERROR_SUCCESS when it may.
  DWORD deletion = ERROR_SUCCESS;
  // Why the directory, which is there, could not be held at all (it could not be opened, or its
  // final path not read); ERROR_SUCCESS where it was held, refused by rule, or is gone.
  DWORD unheld = ERROR_SUCCESS;
};

// The installation directory may be swept only when it is a full path of its own, not a root
// and not at or inside a refused place; and, opened, when it is no link itself and its final
// path is that same folder, which the guard allows too. Empty when refused. The verdict, naming
// both paths where they differ, goes to the trace.
HeldDirectory HoldInstallationDirectory(const std::string& installationDirectory);
