// Starting the chained uninstall command and waiting for it, and for the copy it may hand its
// work to.
#pragma once

#include <string>
#include <vector>

#include "process_tree.h"
#include "unique_handle.h"

// Starts a program through the shell and returns when its process has ended. Empty texts are
// left out. Returns that process, ended, or nothing when none was started: held, its id is not
// given to another process, so the processes it started can still be told apart.
win::UniqueObject StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                               const std::string& directory, int showCommand);

// A process followed in the hand-over: held, so that its id stays its own.
struct FollowedHandle {
  win::UniqueObject process;
  FollowedProcess identity;
  bool ended;
};

// The hand-over: the processes that the ended chained process started, and theirs.
class HandOver {
 public:
  explicit HandOver(win::UniqueObject chained);

  // Waits until one of those processes ends: true then, false once none of them is left.
  bool WaitForAnEnd();

 private:
  std::vector<FollowedHandle> followed_;
};
