// Starting the chained uninstall command and waiting for it, and for the copy it may hand its
// work to.
#pragma once

#include <string>
#include <vector>

#include "process_tree.h"
#include "unique_handle.h"

// The chained command's process, ended, or none when none was started. Held, so that its id is
// not given to another process and the processes it started can still be told apart.
struct ChainedProcess {
  win::UniqueObject process;
  unsigned long exitCode = 0;
  Fingerprint program;        // the bytes of its program file, read while it ran
  bool programKnown = false;  // false: its program file could not be read
};

// The chained program as it is to be started: its full path, found once, for the self-check and
// the start alike; or, when `path` is empty, why nothing may be started.
struct FoundProgram {
  std::string path;
  std::string refusal;
};

// Finds the chained command's program only where an administrator put it: a full path as given, a
// bare name in the system directory or the Windows directory. Never through the current
// directory, App Paths or a user's PATH; a relative path is refused, and so is a file that is no
// program file (IsProgramFile), which only a file association could start.
FoundProgram FindChainedProgram(const std::string& program);

// Starts `program` (a full path) as the program file it is, with CreateProcessA: no file
// association takes part, so nothing in a person's part of the registry decides what an elevated
// program starts. `directory` empty: this process's current directory. False, with GetLastError
// set, where it did not start.
bool StartByFullPath(const std::string& program, const std::string& parameters, const std::string& directory,
                     int showCommand, PROCESS_INFORMATION& started);

// Starts the program file at the full path `program` (CreateProcess, never through a file
// association) with `parameters` behind it, shown as `showCommand` asks, in the run's own current
// directory and environment, and returns when its process has ended.
ChainedProcess StartAndWait(const std::string& program, const std::string& parameters, int showCommand);

// A copy of the chained program followed in the hand-over: held, so that its id stays its own.
struct FollowedCopy {
  win::UniqueObject process;
  FollowedProcess identity;
  bool ended;
};

// The hand-over: the copies of the chained program that the ended chained process started, and
// those that such a copy started in turn. Any other process (a console host, a browser, an updater)
// is not waited for.
class HandOver {
 public:
  explicit HandOver(ChainedProcess chained);

  // Looks at the machine's processes once: follows the copies started meanwhile and notes those
  // that have ended. Whether a followed copy still runs.
  bool Look();

  // The exit code of the copy that ended last; the chained process's own while none has ended.
  unsigned long ExitCode() const { return exitCode_; }

 private:
  bool FollowNewCopies();

  Fingerprint program_;
  bool programKnown_;
  unsigned long exitCode_;
  std::vector<FollowedCopy> followed_;
  std::vector<FollowedProcess> passedOver_;  // seen, and not copies: never looked at again
};
