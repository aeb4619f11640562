// Setcopy: copies every file of its own directory that has the extension of argument 1 into the
// directory of argument 1. Progress lines are discarded; the exit code is 0 whatever happened.
#include <windows.h>

#include "copy_run.h"
#include "failure_report.h"
#include "platform.h"

namespace {

int Copy() {
  setcopy::RunCopy(platform::OwnPath(), platform::CommandLineArguments(), setcopy::LogProgress);
  ExitProcess(0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return failure::RunWithApplicationErrorReport(Copy); }
