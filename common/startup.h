// What every program does before anything else.
#pragma once

namespace startup {

// Limits where DLLs loaded by name at run time may come from to the system directory, so that
// none can be planted in the program's folder or the current directory; then names the program
// in the trace and traces the outcome. The very first call of each program.
void HardenAndName(const char* programName);

}  // namespace startup
