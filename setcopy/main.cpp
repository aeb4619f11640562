// Setcopy: copies every file of its own directory that has the extension of argument 1 into the
// directory of argument 1. Progress lines go to the trace; the exit code is 0 whatever happened.
#include <windows.h>

#include "copy_run.h"
#include "failure_report.h"
#include "platform.h"
#include "startup.h"

namespace {

int Copy() {
  setcopy::RunCopy(platform::OwnPath(), platform::CommandLineArguments(), setcopy::LogProgress);
  ExitProcess(0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  startup::HardenAndName("Setcopy");
  return failure::RunWithApplicationErrorReport(Copy);
}
