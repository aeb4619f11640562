#include "relocation_win32.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "chained_entry.h"
#include "code_page_win32.h"
#include "exit_codes.h"
#include "link_checks_win32.h"
#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "relocation.h"
#include "self_mark_win32.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

using text::Quoted;

namespace {

// Why the copy's path, made of the copy's directory and the program's own file name as the ANSI
// calls give them, does not name the file that they name; empty when it does. A character that
// the ANSI code page cannot hold comes through as "?" or as a look-alike, and the copy would land
// under another name, which the entry would then name.
std::string CopyPathLoss(const std::string& copyDirectory, const std::wstring& wideDirectory,
                         const std::string& ownFileName) {
  // A path has at most 32767 characters.
  std::vector<wchar_t> wideOwnPath(32768, L'\0');
  const DWORD pathLength = GetModuleFileNameW(nullptr, wideOwnPath.data(), static_cast<DWORD>(wideOwnPath.size()));
  // The file name: behind the last "\" or ":".
  DWORD nameStart = pathLength;
  while (nameStart > 0 && wideOwnPath[nameStart - 1] != L'\\' && wideOwnPath[nameStart - 1] != L':') --nameStart;

  std::string what;
  if (!platform::IsWholeText(copyDirectory, wideDirectory.data(), wideDirectory.size())) {
    what = "the copy's directory " + Quoted(copyDirectory);
  } else if (!platform::IsWholeText(ownFileName, wideOwnPath.data() + nameStart, pathLength - nameStart)) {
    what = "the program's own file name " + Quoted(ownFileName);
  } else {
    return std::string();
  }
  return what + " is not the whole name: the ANSI code page " +
         std::string(trace::Decimal(platform::AnsiCodePage())) + " cannot hold some of its characters";
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// On Windows the handle is on a link at the copy's path itself, never on what it leads to: a link
// reads as no program and is left alone.
constexpr DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT;

// Whether `file` is open on the program's own file, as when the program runs from its own copy.
bool IsOwnFile(HANDLE file, const std::string& ownPath) {
  // No access asked for: the attributes and the index only, whoever has the file open.
  const win::UniqueObject own = OpenExisting(ownPath, 0, kShareAll, 0);
  return own && IsSameFile(own.get(), file);
}

// The file at the copy's path, opened once and judged through that handle.
struct FoundFile {
  FoundAtCopy found = FoundAtCopy::Unidentified;
  // Open on the file, for every finding but Nothing and Unidentified. Where `replaceable`, it reads
  // and may set the attributes, and it shares writing (so that the replacement can open beside it)
  // but never deletion: no other file can take the name while it is held.
  win::UniqueObject handle;
  bool replaceable = false;
  DWORD error = ERROR_SUCCESS;  // why the open or the read failed
};

FoundFile FindAtCopyPath(const std::string& copy) {
  constexpr DWORD kHeld = FILE_SHARE_READ | FILE_SHARE_WRITE;
  FoundFile file;
  file.handle = OpenExisting(copy, GENERIC_READ | FILE_WRITE_ATTRIBUTES, kHeld, kAsItself);
  // Wine refuses FILE_WRITE_ATTRIBUTES on a read-only file, and changes the attributes through a
  // handle that only reads.
  if (!file.handle && GetLastError() == ERROR_ACCESS_DENIED) {
    file.handle = OpenExisting(copy, GENERIC_READ, kHeld, kAsItself);
  }
  file.replaceable = static_cast<bool>(file.handle);
  if (!file.handle) {
    file.error = GetLastError();
    if (IsNotThere(file.error)) {
      file.found = FoundAtCopy::Nothing;
      return file;
    }
    // In use by a program that shares less (a removal running from an earlier copy holds it): read
    // only, sharing everything, to tell the Uninstaller from anything else. Nothing is written.
    file.handle = OpenExisting(copy, GENERIC_READ, kShareAll, kAsItself);
    if (!file.handle) {
      file.error = GetLastError();
      return file;
    }
  }
  switch (ReadSelfMark(file.handle.get())) {
    case MarkRead::Marked:
      file.found = FoundAtCopy::Uninstaller;
      break;
    case MarkRead::NotMarked:
      file.found = FoundAtCopy::OtherProgram;
      break;
    case MarkRead::Unreadable:
      file.error = GetLastError();
      file.handle.reset();
      break;
  }
  return file;
}

// The handle that the program's bytes go through: a new file, where nothing was at the copy's path
// (failing with ERROR_FILE_EXISTS where a file has appeared since).
win::UniqueObject CreateCopy(const std::string& copy) {
  const HANDLE handle = CreateFileA(copy.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return win::UniqueObject(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The handle that the program's bytes go through over the Uninstaller found at the copy's path:
// its attributes reset through the handle that found the mark (an earlier copy may be read-only),
// then opened for writing while that handle still holds the name. Empty where it cannot be
// (GetLastError says why), as when a removal runs from it.
win::UniqueObject OpenForReplacing(const FoundFile& found, const std::string& copy) {
  if (!found.replaceable) {
    SetLastError(found.error);
    return win::UniqueObject();
  }
  FILE_BASIC_INFO basic = {};  // times left at 0: unchanged
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Where it fails, the open for writing below fails and says why.
  (void)SetFileInformationByHandle(found.handle.get(), FileBasicInfo, &basic, sizeof(basic));
  win::UniqueObject target = OpenExisting(copy, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, kAsItself);
  if (target && !IsSameFile(found.handle.get(), target.get())) {
    target.reset();
    SetLastError(ERROR_FILE_EXISTS);
  }
  return target;
}

// Writes the bytes of the program's own file over whatever `target` holds. False, with
// GetLastError set, where they could not all be written.
bool WriteOwnBytes(const std::string& ownPath, HANDLE target) {
  const win::UniqueObject own = OpenExisting(ownPath, GENERIC_READ, kShareAll, 0);
  if (!own || !SetEndOfFile(target)) return false;  // the handle is new: at the file's start
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0, written = 0;
    if (!ReadFile(own.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
    if (read == 0) return true;
    if (!WriteFile(target, buffer.data(), read, &written, nullptr)) return false;
    if (written != read) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
}

// Removes a new copy that could not be written whole: a part of the program carries no mark, and
// would never be replaced.
void RemoveNewCopy(HANDLE target) {
  const DWORD error = GetLastError();
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  // Where it fails, the part stays; it is the trace's "not written" all the same.
  (void)SetFileInformationByHandle(target, FileDispositionInfo, &disposition, sizeof(disposition));
  SetLastError(error);
}

// The copy's directory of `scope`, through both calls (the Unicode one to tell what the ANSI one
// lost): the Windows directory, or the person's %LOCALAPPDATA%\Programs\Common, made where missing.
// Empty where it cannot be read.
struct CopyDirectory {
  std::string ansi;
  std::wstring wide;
};

// The person's shared place for per-user programs (Windows' FOLDERID_UserProgramFilesCommon) below
// their local application data, found through the shell (never from the environment, which anyone
// may have set for the program) and made where missing. Nothing in it belongs to one product, and
// it lies outside every product's own folder (%LOCALAPPDATA%\Programs\<product>), which the sweep
// empties.
// With `make`, the folders are made where missing.
CopyDirectory UserCopyDirectory(bool make) {
  const int folder = CSIDL_LOCAL_APPDATA | (make ? CSIDL_FLAG_CREATE : 0);
  char ansi[MAX_PATH] = {};
  wchar_t wide[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, ansi) != S_OK ||
      SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, wide) != S_OK) {
    trace::Line("the person's local application data folder cannot be found: there is no per-user copy");
    return CopyDirectory();
  }
  CopyDirectory directory{ansi, wide};
  for (const char* name : {"Programs", "Common"}) {
    directory.ansi = EnsureTrailingBackslash(directory.ansi, platform::SystemLeadByte) + name;
    directory.wide += L'\\';
    const std::vector<wchar_t> wideName = platform::WideText(name);
    directory.wide.append(wideName.begin(), wideName.end());
    // Where it cannot be made, the copy cannot be written in it and says why.
    if (make && !CreateDirectoryA(directory.ansi.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      trace::Line("copy's directory ", Quoted(directory.ansi).c_str(), " not made, error ", trace::Decimal(GetLastError()));
    }
  }
  return directory;
}

CopyDirectory WindowsCopyDirectory() {
  char ansi[301] = {};
  const UINT length = GetWindowsDirectoryA(ansi, sizeof(ansi));
  if (length == 0 || length >= sizeof(ansi)) ansi[0] = '\0';
  wchar_t wide[301] = {};
  UINT wideLength = GetWindowsDirectoryW(wide, sizeof(wide) / sizeof(wide[0]));
  if (wideLength >= sizeof(wide) / sizeof(wide[0])) wideLength = 0;
  return CopyDirectory{ansi, std::wstring(wide, wideLength)};
}

}  // namespace

PlacedCopy PlaceCopy(const std::string& ownPath, Scope scope) {
  const CopyDirectory directory = scope == Scope::User ? UserCopyDirectory(true) : WindowsCopyDirectory();
  const std::string ownFileName = paths::FileNamePart(ownPath, platform::SystemLeadByte);
  PlacedCopy placed{EnsureTrailingBackslash(directory.ansi, platform::SystemLeadByte) + ownFileName, false, false};
  const std::string& copy = placed.path;
  if (directory.ansi.empty()) return placed;
  const std::string loss = CopyPathLoss(directory.ansi, directory.wide, ownFileName);
  if (!loss.empty()) {
    trace::Line("copy not written: ", loss.c_str());
    return placed;
  }
  // Only the Uninstaller's own earlier copy is replaced: another program that happens to carry the
  // name, or a file that cannot be told to be the Uninstaller, is left as it is, and never chained
  // or started. The file is judged and replaced through the same handle.
  FoundFile found = FindAtCopyPath(copy);
  win::UniqueObject target;
  if (CopyStepFor(found.found) == CopyStep::WriteNew) {
    target = CreateCopy(copy);
    // One that has appeared meanwhile is judged as any other.
    if (!target && GetLastError() == ERROR_FILE_EXISTS) {
      found = FindAtCopyPath(copy);
      SetLastError(ERROR_FILE_EXISTS);  // why nothing is written where it still opens as not there
    }
  }
  if (found.found == FoundAtCopy::OtherProgram) {
    trace::Line("copy not written: ", Quoted(copy).c_str(),
                " is there and is not the Uninstaller (it does not carry the Uninstaller's mark)");
    return placed;
  }
  if (found.found == FoundAtCopy::Unidentified) {
    trace::Line("copy not written: ", Quoted(copy).c_str(), " is there and could not be read, error ",
                trace::Decimal(found.error), ": it is never overwritten unless it is the Uninstaller");
    return placed;
  }
  if (found.found == FoundAtCopy::Uninstaller && IsOwnFile(found.handle.get(), ownPath)) {
    trace::Line("copy: the program runs from ", Quoted(copy).c_str(), " itself");
    placed.isThisProgram = placed.isUninstaller = true;
    return placed;
  }
  if (found.found == FoundAtCopy::Uninstaller) target = OpenForReplacing(found, copy);
  if (target && WriteOwnBytes(ownPath, target.get())) {
    trace::Line("copy: ", Quoted(copy).c_str(), " written");
    placed.isThisProgram = placed.isUninstaller = true;
    return placed;
  }
  const DWORD error = GetLastError();
  trace::Line("copy: ", Quoted(copy).c_str(), " not written, error ", trace::Decimal(error));
  if (target && found.found == FoundAtCopy::Nothing) RemoveNewCopy(target.get());
  // An earlier copy that could not be opened for writing is left whole.
  placed.isUninstaller = found.found == FoundAtCopy::Uninstaller &&
                         (!target || ReadSelfMark(target.get()) == MarkRead::Marked);
  if (placed.isUninstaller) {
    // In use, say, by a removal that runs from it: it is the Uninstaller all the same.
    trace::Line("copy: the Uninstaller already at ", Quoted(copy).c_str(), " stays");
  }
  return placed;
}

bool RunsFromUserCopy(const std::string& ownPath) {
  const std::string directory = UserCopyDirectory(false).ansi;
  const std::string copy = EnsureTrailingBackslash(directory, platform::SystemLeadByte) +
                           paths::FileNamePart(ownPath, platform::SystemLeadByte);
  return !directory.empty() && paths::SamePath(copy, ownPath, platform::SystemLeadByte);
}

Relocation RelocateSelf(const std::string& productKey, const std::string& ownPath, Scope scope) {
  const PlacedCopy placed = PlaceCopy(ownPath, scope);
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
  const EntryRead chained = ReadUninstallEntry(productKey, copy, kUninstallString, scope);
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
  const EntryRead quiet = ReadUninstallEntry(productKey, copy, kQuietUninstallString, scope);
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
