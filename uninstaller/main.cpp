// Uninstaller: selects its product from its own file name, then
//   -R            copies itself into the Windows directory and chains that copy into the
//                 product's uninstall entry;
//   no arguments  does the same and hands the uninstall over to the copy;
//   anything else runs the uninstall and its clean-up.
// The exit code is 0 in every mode.
#include <windows.h>

#include <shellapi.h>

#include "failure_report.h"
#include "paths.h"
#include "platform.h"
#include "product.h"
#include "startup.h"
#include "trace.h"
#include "relocation_win32.h"
#include "uninstall_run_win32.h"

namespace {

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Chaining:
      return "chaining";
    case Mode::Uninstall:
      return "uninstall";
    case Mode::HandOver:
      return "hand-over";
  }
  return "";
}

int Uninstall() {
  const std::string ownPath = platform::OwnPath();
  const std::string productKey = SelectProductKey(paths::FileNamePart(ownPath, platform::SystemLeadByte));
  const std::vector<std::string> arguments = platform::CommandLineArguments();
  const Mode mode = ChooseMode(arguments);
  trace::Line("mode: ", ModeName(mode), ", product key: ", productKey.c_str());

  switch (mode) {
    case Mode::Chaining:
      (void)RelocateSelf(productKey, ownPath);
      break;
    case Mode::Uninstall:
      RunUninstall(productKey, arguments);
      break;
    case Mode::HandOver: {
      const std::string copy = RelocateSelf(productKey, ownPath);
      const std::string directory = paths::DirectoryPart(copy, platform::SystemLeadByte);
      // Not waited for: the copy carries on with the uninstall on its own.
      const HINSTANCE started = ShellExecuteA(nullptr, nullptr, copy.c_str(), "start", directory.c_str(), SW_SHOW);
      // Values above 32 mean started; others are error codes.
      const auto code = reinterpret_cast<ULONG_PTR>(started);
      if (code > 32) {
        trace::Line("hand-over: copy started with \"start\"");
      } else {
        trace::Line("hand-over: copy not started, error ", trace::Decimal(static_cast<unsigned long>(code)));
      }
      break;
    }
  }
  ExitProcess(0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  startup::HardenAndName("Uninstaller");
  return failure::RunWithApplicationErrorReport(Uninstall);
}
