#include "relocation_win32.h"

#include <windows.h>

#include <vector>

#include "chained_entry.h"
#include "code_page_win32.h"
#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "self_mark_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"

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

}  // namespace

std::string RelocateSelf(const std::string& productKey, const std::string& ownPath) {
  char windowsDirectory[301] = {};
  const UINT length = GetWindowsDirectoryA(windowsDirectory, sizeof(windowsDirectory));
  if (length == 0 || length >= sizeof(windowsDirectory)) windowsDirectory[0] = '\0';

  const std::string ownFileName = paths::FileNamePart(ownPath, platform::SystemLeadByte);
  const std::string copy = EnsureTrailingBackslash(windowsDirectory, platform::SystemLeadByte) + ownFileName;
  const std::string loss = CopyPathLoss(windowsDirectory, ownFileName);
  if (!loss.empty()) {
    trace::Line("copy not written and entry not chained: ", loss.c_str());
    return copy;
  }
  // Only the Uninstaller's own earlier copy is replaced: another program that happens to carry the
  // name is left as it is, and never chained.
  if (platform::IsPlainFile(copy) && !CarriesSelfMark(copy)) {
    trace::Line("copy not written and entry not chained: ", Quoted(copy).c_str(),
                " is there and is not the Uninstaller (it does not carry the Uninstaller's mark)");
    return copy;
  }
  (void)SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);  // an earlier copy may be read-only
  // Fails when run from the copy itself.
  if (CopyFileA(ownPath.c_str(), copy.c_str(), FALSE)) {
    trace::Line("copy: ", Quoted(copy).c_str(), " written");
  } else {
    trace::Line("copy: ", Quoted(copy).c_str(), " not written, error ", trace::Decimal(GetLastError()));
  }
  // Chain only a copy of the Uninstaller: an entry naming a missing file could no longer be removed.
  if (!CarriesSelfMark(copy)) {
    trace::Line("entry not chained: there is no copy to name");
    return copy;
  }
  const EntryRead chained = ReadUninstallEntry(productKey, copy);
  if (chained.state == EntryRead::Read) {
    trace::Line("entry chained: ", Quoted(copy).c_str(), " in front of ", Quoted(chained.command).c_str());
  } else {
    trace::Line("entry not chained: ", DescribeRead(chained).c_str());
  }
  // The silent removal's command too, in the same form, where the entry has one.
  const EntryRead quiet = ReadUninstallEntry(productKey, copy, kQuietUninstallString);
  if (quiet.chained) {
    trace::Line("QuietUninstallString chained: ", Quoted(copy).c_str(), " in front of ", Quoted(quiet.command).c_str());
  } else if (quiet.state == EntryRead::Read) {
    trace::Line("QuietUninstallString not chained: the entry has none");
  } else {
    trace::Line("QuietUninstallString not chained: ", DescribeRead(quiet).c_str());
  }
  return copy;
}
