#include "copy_run.h"

#include <windows.h>

#include "args.h"
#include "copy_rules.h"
#include "platform.h"
#include "trace.h"
#include "unique_handle.h"

namespace setcopy {

namespace {

// Entries that are never copied: hidden, system, volume label and directory.
constexpr DWORD kVolumeLabel = 0x08;
constexpr DWORD kPassedOver =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabel | FILE_ATTRIBUTE_DIRECTORY;

bool IsEligible(const WIN32_FIND_DATAA& entry) { return (entry.dwFileAttributes & kPassedOver) == 0; }

void CopyOneFile(const std::string& sourcePath, const std::string& targetPath,
                 const ProgressSink& log) {
  (void)SetFileAttributesA(sourcePath.c_str(), FILE_ATTRIBUTE_NORMAL);
  log("Copying " + sourcePath + " " + targetPath);
  if (CopyFileA(sourcePath.c_str(), targetPath.c_str(), FALSE)) {
    log("Passed");
  } else {
    // Why, as the Uninstaller's lines say it: 3 for a target folder that is not there, 5 for a
    // read-only target, 32 for one in use.
    log("Failed, error " + std::string(trace::Decimal(GetLastError())));
  }
  // Also after a failed copy: a read-only target is writable for the next run.
  (void)SetFileAttributesA(targetPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

void LogProgress(const std::string& line) { trace::Line(line.c_str()); }

void RunCopy(const std::string& ownPath, const std::vector<std::string>& arguments,
             const ProgressSink& log) {
  if (arguments.empty()) return;
  const std::string argument = args::ArgumentAt(arguments, 1);

  log("");
  log("Start copy");
  log("Params: " + ownPath + " " + argument);

  const std::string sourceDirectory = DirectoryWithSeparator(ownPath, platform::SystemLeadByte);
  const std::string targetDirectory = DirectoryWithSeparator(argument, platform::SystemLeadByte);
  const std::string mask = ExtensionMask(argument, platform::SystemLeadByte);
  log("Start search: " + sourceDirectory + mask);

  // Which names match the mask is left to the search itself; entries come in its order.
  WIN32_FIND_DATAA entry = {};
  win::UniqueFind search(FindFirstFileA((sourceDirectory + mask).c_str(), &entry));
  bool found = search.valid();
  while (found) {
    if (IsEligible(entry)) {
      CopyOneFile(sourceDirectory + entry.cFileName, targetDirectory + entry.cFileName, log);
    }
    found = FindNextFileA(search.get(), &entry) != FALSE;
  }
  search.reset();
  log("StopCopy");
}

}  // namespace setcopy
