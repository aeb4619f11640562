#include "relocation_win32.h"

#include <windows.h>

#include <vector>

#include "chained_entry.h"
#include "code_page_win32.h"
#include "exit_codes.h"
#include "link_checks_win32.h"
#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "self_mark_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

using text::Quoted;

namespace {

// Why the copy's path, made of the Windows directory and the program's own file name as the ANSI
// calls give them, does not name the file that they name; empty when it does. A character that
// the ANSI code page cannot hold comes through as "?" or as a look-alike, and the copy would land
// under another name, which the entry would then name.
std::string CopyPathLoss(const std::string& windowsDirectory, const std::string& ownFileName) {
  wchar_t wideDirectory[301] = {};
  UINT length = GetWindowsDirectoryW(wideDirectory, sizeof(wideDirectory) / sizeof(wideDirectory[0]));
  if (length >= sizeof(wideDirectory) / sizeof(wideDirectory[0])) length = 0;
  // A path has at most 32767 characters.
  std::vector<wchar_t> wideOwnPath(32768, L'\0');
  const DWORD pathLength = GetModuleFileNameW(nullptr, wideOwnPath.data(), static_cast<DWORD>(wideOwnPath.size()));
  // The file name: behind the last "\" or ":".
  DWORD nameStart = pathLength;
  while (nameStart > 0 && wideOwnPath[nameStart - 1] != L'\\' && wideOwnPath[nameStart - 1] != L':') --nameStart;

  std::string what;
  if (!platform::IsWholeText(windowsDirectory, wideDirectory, length)) {
    what = "the Windows directory " + Quoted(windowsDirectory);
  } else if (!platform::IsWholeText(ownFileName, wideOwnPath.data() + nameStart, pathLength - nameStart)) {
    what = "the program's own file name " + Quoted(ownFileName);
  } else {
    return std::string();
  }
  return what + " is not the whole name: the ANSI code page " +
         std::string(trace::Decimal(platform::AnsiCodePage())) + " cannot hold some of its characters";
}

// Whether two paths name the same file (the same volume and file index), as when the program runs
// from its own copy.
bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  const std::string* paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    // No access asked for: the attributes and the index only, whoever has the file open.
    const win::UniqueObject file =
        OpenExisting(*paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (!file || !GetFileInformationByHandle(file.get(), &info[i])) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace

PlacedCopy PlaceCopy(const std::string& ownPath) {
  char windowsDirectory[301] = {};
  const UINT length = GetWindowsDirectoryA(windowsDirectory, sizeof(windowsDirectory));
  if (length == 0 || length >= sizeof(windowsDirectory)) windowsDirectory[0] = '\0';

  const std::string ownFileName = paths::FileNamePart(ownPath, platform::SystemLeadByte);
  PlacedCopy placed{EnsureTrailingBackslash(windowsDirectory, platform::SystemLeadByte) + ownFileName, false, false};
  const std::string& copy = placed.path;
  const std::string loss = CopyPathLoss(windowsDirectory, ownFileName);
  if (!loss.empty()) {
    trace::Line("copy not written: ", loss.c_str());
    return placed;
  }
  // Only the Uninstaller's own earlier copy is replaced: another program that happens to carry the
  // name is left as it is, and never chained or started.
  if (platform::IsPlainFile(copy) && !CarriesSelfMark(copy)) {
    trace::Line("copy not written: ", Quoted(copy).c_str(),
                " is there and is not the Uninstaller (it does not carry the Uninstaller's mark)");
    return placed;
  }
  (void)SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);  // an earlier copy may be read-only
  // Fails when run from the copy itself, which is then this program's copy.
  if (CopyFileA(ownPath.c_str(), copy.c_str(), FALSE)) {
    trace::Line("copy: ", Quoted(copy).c_str(), " written");
    placed.isThisProgram = true;
  } else {
    const DWORD error = GetLastError();
    placed.isThisProgram = IsSameFile(ownPath, copy);
    if (placed.isThisProgram) {
      trace::Line("copy: the program runs from ", Quoted(copy).c_str(), " itself");
    } else {
      trace::Line("copy: ", Quoted(copy).c_str(), " not written, error ", trace::Decimal(error));
    }
  }
  placed.isUninstaller = CarriesSelfMark(copy);
  if (placed.isUninstaller && !placed.isThisProgram) {
    // In use, say, by a removal that runs from it: it is the Uninstaller all the same.
    trace::Line("copy: the Uninstaller already at ", Quoted(copy).c_str(), " stays");
  }
  return placed;
}

Relocation RelocateSelf(const std::string& productKey, const std::string& ownPath) {
  const PlacedCopy placed = PlaceCopy(ownPath);
  const std::string& copy = placed.path;
  // Chain only a copy of the Uninstaller: an entry naming a missing file, or another program, could
  // no longer be removed.
  if (!placed.isUninstaller) {
    trace::Line("entry not chained: there is no copy of the Uninstaller to name");
    return Relocation{copy, exit_codes::kNotChained};
  }
  // An earlier copy that could not be replaced is chained all the same: the product can be removed
  // through it.
  unsigned long result = 0;
  const EntryRead chained = ReadUninstallEntry(productKey, copy);
  if (chained.state == EntryRead::Read && !chained.command.empty()) {
    trace::Line("entry chained: ", Quoted(copy).c_str(), " in front of ", Quoted(chained.command).c_str());
  } else if (chained.state == EntryRead::Read) {
    // As a removal reads it: an entry without a command has nothing to remove.
    trace::Line("entry chained, but it holds no uninstall command of the installer's");
    result = exit_codes::kNoEntryToChain;
  } else {
    trace::Line("entry not chained: ", DescribeRead(chained).c_str());
    return Relocation{copy, chained.state == EntryRead::KeyMissing ? exit_codes::kNoEntryToChain
                                                                    : exit_codes::kNotChained};
  }
  // The silent removal's command too, in the same form, where the entry has one.
  const EntryRead quiet = ReadUninstallEntry(productKey, copy, kQuietUninstallString);
  if (quiet.chained) {
    trace::Line("QuietUninstallString chained: ", Quoted(copy).c_str(), " in front of ", Quoted(quiet.command).c_str());
  } else if (quiet.state == EntryRead::Read) {
    trace::Line("QuietUninstallString not chained: the entry has none");
  } else {
    trace::Line("QuietUninstallString not chained: ", DescribeRead(quiet).c_str());
    if (result == 0) result = exit_codes::kNotChained;
  }
  return Relocation{copy, result};
}
