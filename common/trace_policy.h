// Where the machine's policy asks the programs to keep their trace: the rules on the folder's name
// that need no Windows call. The folder's owner and access are judged in trace_win32.cpp.
#pragma once

namespace trace {

// The registry key, under HKEY_LOCAL_MACHINE (32-bit view), and its value naming the folder.
// Only administrators can write under SOFTWARE\Policies.
extern const char kPolicyKey[];     // "SOFTWARE\Policies\Tessavon\numiDesk"
extern const char kPolicyValue[];   // "TraceFolder"
extern const char kTraceFileName[]; // "numiDesk-trace.log", in that folder

// Why `folder` cannot hold the trace file by its name alone, or null when it may: it must be a
// full local path, a drive letter, ":" and "\" ("C:\Logs\numiDesk"), with no device prefix and no
// name made only of dots and spaces ("..", which would climb out of it).
const char* FolderNameProblem(const char* folder);

}  // namespace trace
