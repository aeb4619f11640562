// Quitter: asks the running main application to quit, and ends at once.
// The command line is not read; the exit code is 0 whatever happened.
#include <windows.h>

#include "close_request.h"
#include "failure_report.h"
#include "startup.h"

namespace {

int Quit() {
  SendCloseRequest();
  ExitProcess(0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  startup::HardenAndName("Quitter");
  return failure::RunWithRuntimeErrorReport(Quit);
}
