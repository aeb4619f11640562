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
#include "uninstall_run_win32.h"

namespace {

int Uninstall() {
  const std::string ownPath = platform::OwnPath();
  const std::string productKey = SelectProductKey(paths::FileNamePart(ownPath, platform::SystemLeadByte));

  switch (ChooseMode(platform::CommandLineArguments())) {
    case Mode::Chaining:
      (void)RelocateSelf(productKey, ownPath);
      break;
    case Mode::Uninstall:
      RunUninstall(productKey);
      break;
    case Mode::HandOver: {
      const std::string copy = RelocateSelf(productKey, ownPath);
      const std::string directory = paths::DirectoryPart(copy, platform::SystemLeadByte);
      // Not waited for: the copy carries on with the uninstall on its own.
      (void)ShellExecuteA(nullptr, nullptr, copy.c_str(), "start", directory.c_str(), SW_SHOW);
      break;
    }
  }
  ExitProcess(0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return failure::RunWithApplicationErrorReport(Uninstall); }
