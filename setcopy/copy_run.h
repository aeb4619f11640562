// Setcopy's copy run: every eligible file of the program's own directory whose extension is that
// of argument 1 is copied into the directory of argument 1, overwriting files of the same name.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace setcopy {

// Receives the progress lines of a run, one at a time.
using ProgressSink = std::function<void(const std::string&)>;

// The program's sink: each progress line becomes a line of the trace.
void LogProgress(const std::string& line);

// Runs the copy for the program at `ownPath` with `arguments` (argument 1 first); with no
// argument it does nothing. Failures are absorbed: a failed copy is reported to `log` as
// "Failed, error N" (the copy's Windows error) and the run goes on with the next file.
void RunCopy(const std::string& ownPath, const std::vector<std::string>& arguments,
             const ProgressSink& log);

}  // namespace setcopy
