// Starting the chained uninstall command and waiting for it, and for the copy it may hand its
// work to.
#pragma once

#include <functional>
#include <string>

#include "unique_handle.h"

// Starts a program through the shell and returns when its process has ended. Empty texts are
// left out. Returns that process, ended, or nothing when none was started: held, its id is not
// given to another process, so the processes it started can still be told apart.
win::UniqueObject StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                               const std::string& directory, int showCommand);

// The hand-over: waits for the processes that the ended `chained` process started, and theirs.
// Each time one of them ends, it asks `entryStillHeld`; it returns once that says no, or once none
// of those processes is left.
void WaitForHandOver(win::UniqueObject chained, const std::function<bool()>& entryStillHeld);
