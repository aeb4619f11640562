#include "relocation_win32.h"

#include <windows.h>

#include "chained_entry.h"
#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"

using text::Quoted;

std::string RelocateSelf(const std::string& productKey, const std::string& ownPath) {
  char windowsDirectory[301] = {};
  const UINT length = GetWindowsDirectoryA(windowsDirectory, sizeof(windowsDirectory));
  if (length == 0 || length >= sizeof(windowsDirectory)) windowsDirectory[0] = '\0';

  const std::string copy = EnsureTrailingBackslash(windowsDirectory, platform::SystemLeadByte) +
                           paths::FileNamePart(ownPath, platform::SystemLeadByte);
  (void)SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);  // an earlier copy may be read-only
  // Fails when run from the copy itself.
  if (CopyFileA(ownPath.c_str(), copy.c_str(), FALSE)) {
    trace::Line("copy: ", Quoted(copy).c_str(), " written");
  } else {
    trace::Line("copy: ", Quoted(copy).c_str(), " not written, error ", trace::Decimal(GetLastError()));
  }
  // Chain only a copy that exists: an entry naming a missing file could no longer be removed.
  if (!platform::IsPlainFile(copy)) {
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
