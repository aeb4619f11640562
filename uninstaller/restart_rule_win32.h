// Whether files of the installation directory that are still in use at the sweep's deadline may be
// left to Windows to delete at the next restart. Windows deletes them then by name, so nobody but
// administrators may be able to change the directory, nor move or replace it or any folder above
// it: a link put in its place before the restart would send the deletions elsewhere.
#pragma once

#include <cstddef>
#include <vector>

#include "admin_only_win32.h"

struct RestartVerdict {
  std::size_t folder = 0;             // the folder judged last: 0 the directory, n the n-th above it
  admin_only::ChangeVerdict refusal;  // why not; `refusal.why` is null where the files may be left
};

// Judges `folders`: the directory's owner and access list, then those of the folders above it,
// nearest first, up to the drive's root. The directory is judged on every entry of its list, also
// those that only pass on to what is made inside (a file left there gets them); each folder above
// on the entries that apply to that folder itself. None, or one that could not be read, refuses.
RestartVerdict JudgeRestartDeletion(const std::vector<admin_only::Descriptor>& folders);
