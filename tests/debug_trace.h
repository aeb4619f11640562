// Reads a program's trace the way a debugger does: the program is started as the debuggee of
// this process (DEBUG_ONLY_THIS_PROCESS), and each OUTPUT_DEBUG_STRING_EVENT is one line.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct TracedRun {
  DWORD exitCode = STILL_ACTIVE;    // STILL_ACTIVE when it had to be ended after the time limit
  std::vector<std::string> lines;   // each debug string, without its line break
  std::vector<std::string> modules; // the full path of each DLL the process loaded, in order
};

// Makes the debuggee load a DLL by name, with LoadLibraryA in a thread of its own, as soon as it
// writes a line that begins with `linePrefix`. The thread that wrote the line is held until that
// load is done, so the load happens exactly where the program is then in its run, with its DLL search as the
// program has set it.
struct LoadAtLine {
  std::string linePrefix;
  std::string dll;
};

// Holds the debuggee at a call, exactly: once it has written a line that begins with `linePrefix`,
// a breakpoint at `function` of `dll` (where this process has it too) stops the first call whose
// second argument is the ANSI text `secondArgument` (case-insensitive), or, where
// `secondArgumentIs` is given, the first for which it holds of that argument's value, before the
// function runs. `atCall` runs while the debuggee is held there; the call then goes on as if
// nothing happened. Other calls pass. `reached` says whether the call was held. 64-bit debuggees
// only.
struct BreakAtCall {
  std::string linePrefix;
  std::string dll;
  std::string function;
  std::string secondArgument;
  std::function<bool(DWORD64)> secondArgumentIs;
  std::function<void()> atCall;
  bool reached = false;
};

// Runs `application` with exactly `commandLine` under this process as its debugger, and returns
// its trace, the DLLs it loaded and its exit code. Ends it when it outlives `ms`. `token`, where
// given, is the primary token it runs with.
TracedRun RunTraced(const std::string& application, const std::string& commandLine, DWORD ms = 60000,
                    const std::string& directory = "", const LoadAtLine* load = nullptr,
                    BreakAtCall* pause = nullptr, HANDLE token = nullptr);

// The lines of `run` that start with "<program>: ".
std::vector<std::string> LinesOf(const TracedRun& run, const std::string& program);

// Whether any of `lines` holds `text`.
bool HasLineWith(const std::vector<std::string>& lines, const std::string& text);

}  // namespace e2e
