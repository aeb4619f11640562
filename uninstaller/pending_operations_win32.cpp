#include "pending_operations_win32.h"

#include <vector>

#include "code_page_win32.h"
#include "link_checks_win32.h"
#include "pending_operations.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingOperations[] = L"PendingFileRenameOperations";

// The drive path ("C:\...") of the folder or file `handle` is open on; empty where it is none.
std::wstring FinalDrivePath(HANDLE handle) {
  std::wstring path = WideFinalPathOf(handle);
  if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
  if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return std::wstring();
  return path;
}

// Letter case as Windows folds file names.
wchar_t FoldName(wchar_t c) {
  const ULONG_PTR upper = reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c))));
  return static_cast<wchar_t>(upper);
}

}  // namespace

bool SetAsideForRestart(const SweptFile& file, const SweptDirectory& directory, const std::wstring& wideName,
                        std::string& setAside) {
  if (file.kind != SweptFile::Own || !file.mayDelete) return false;  // held without its deletion shared
  const std::string shown = ShownPath(file.finalPath);
  // A number of its own for each file set aside, tried again where the name is taken. Renamed
  // within the held directory, through its handle.
  unsigned long number = static_cast<unsigned long>(GetTickCount64()) ^ (GetCurrentProcessId() << 12);
  bool renamed = false;
  for (int attempt = 0; attempt < 8 && !renamed; ++attempt, number += 0x10001) {
    renamed = RenameInDirectory(file.handle.get(), directory.handle, pending::SetAsideName(wideName, number));
    const DWORD error = GetLastError();
    if (!renamed && error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  if (!renamed) {
    trace::Line("not set aside: ", text::Quoted(shown).c_str(), ", error ", trace::Decimal(GetLastError()));
    return false;
  }
  const std::wstring newPath = WideFinalPathOf(file.handle.get());
  setAside = ShownPath(newPath);
  // Left to the restart by the name its handle shows now, where that name still leads to it.
  const bool sameFile = NamesSameFile(newPath, file.handle.get());
  if (sameFile && MoveFileExW(newPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  const DWORD error = sameFile ? GetLastError() : ERROR_CANT_ACCESS_FILE;  // its path leads elsewhere by now
  // Not left to the restart: it goes back under its own name, to be left by that name or to stay.
  const bool back = RenameInDirectory(file.handle.get(), directory.handle, wideName);
  trace::Line("not left to the next restart: ", text::Quoted(setAside).c_str(), ", error ", trace::Decimal(error),
              back ? "; set back under its name" : "; it stays under that name");
  return false;
}

void WithdrawPendingDeletions(const std::string& installationDirectory) {
  if (installationDirectory.empty()) return;
  const std::vector<wchar_t> asWritten = platform::WideText(installationDirectory);
  std::vector<std::wstring> folders = {std::wstring(asWritten.begin(), asWritten.end())};
  {
    const win::UniqueObject held = OpenExisting(installationDirectory, FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                FILE_FLAG_BACKUP_SEMANTICS);
    const std::wstring final = held ? FinalDrivePath(held.get()) : std::wstring();
    if (!final.empty()) folders.push_back(final);
  }
  win::UniqueKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY,
                    key.put()) != ERROR_SUCCESS) {
    trace::Line("pending deletions not read: Session Manager's key cannot be opened, error ",
                trace::Decimal(GetLastError()));
    return;
  }
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG read = RegQueryValueExW(key.get(), kPendingOperations, nullptr, &type, nullptr, &size);
  if (read == ERROR_FILE_NOT_FOUND) return;  // nothing is pending
  std::wstring data;
  for (int attempt = 0; attempt < 4 && (read == ERROR_SUCCESS || read == ERROR_MORE_DATA); ++attempt) {
    data.assign(size / sizeof(wchar_t) + 1, L'\0');
    DWORD room = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    read = RegQueryValueExW(key.get(), kPendingOperations, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &room);
    if (read == ERROR_SUCCESS) {
      data.resize(room / sizeof(wchar_t));
      break;
    }
    size = room;
  }
  std::vector<pending::Operation> operations;
  if (read != ERROR_SUCCESS || type != REG_MULTI_SZ || !pending::ParseOperations(data, operations)) {
    trace::Line("pending deletions left alone: PendingFileRenameOperations cannot be read as a list of pairs");
    return;
  }
  std::vector<pending::Operation> kept;
  unsigned long withdrawn = 0;
  for (const pending::Operation& operation : operations) {
    bool installed = false;
    for (const std::wstring& folder : folders) {
      installed = installed || pending::DeletesInstalledFile(operation, folder, FoldName);
    }
    if (!installed) {
      kept.push_back(operation);
      continue;
    }
    ++withdrawn;
    trace::Line("pending deletion withdrawn: ", text::Quoted(platform::AnsiText(operation.source.data(), operation.source.size())).c_str());
  }
  if (withdrawn == 0) return;
  const std::wstring rest = pending::JoinOperations(kept);
  const LONG written =
      kept.empty() ? RegDeleteValueW(key.get(), kPendingOperations)
                   : RegSetValueExW(key.get(), kPendingOperations, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(rest.data()),
                                    static_cast<DWORD>(rest.size() * sizeof(wchar_t)));
  if (written != ERROR_SUCCESS) {
    trace::Line("pending deletions not withdrawn: PendingFileRenameOperations cannot be written, error ",
                trace::Decimal(static_cast<unsigned long>(written)));
  }
}
