#include "clean_up_mark_reader_win32.h"

#include "clean_up_mark.h"
#include "unique_handle.h"

namespace {

// The product's key under HKEY_LOCAL_MACHINE: "SOFTWARE\NumiDeskHelpers\CleanUp\<product key>".
// False where the product key is empty, names a key further down, or does not fit.
bool MarkPath(const char* productKey, char (&path)[MAX_PATH]) {
  const int keyLength = lstrlenA(productKey);
  if (keyLength == 0) return false;
  for (int i = 0; i < keyLength; ++i) {
    if (productKey[i] == '\\') return false;
  }
  const int parentLength = lstrlenA(clean_up_mark::kParentPath);
  if (parentLength + 1 + keyLength >= MAX_PATH) return false;
  (void)lstrcpyA(path, clean_up_mark::kParentPath);
  (void)lstrcatA(path, "\\");
  (void)lstrcatA(path, productKey);
  return true;
}

// Deletes `path` (32-bit view) where it holds neither keys nor values.
LONG DeleteIfEmpty(const char* path) {
  win::UniqueKey key;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put());
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  DWORD keys = 0;
  DWORD values = 0;
  result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr);
  if (result != ERROR_SUCCESS) return result;
  key.reset();
  if (keys != 0 || values != 0) return ERROR_SUCCESS;  // another product's mark, or someone else's
  result = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY, 0);
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

}  // namespace

CleanUpMark::~CleanUpMark() {
  if (report_ != nullptr) (void)HeapFree(GetProcessHeap(), 0, report_);
}

bool CleanUpMark::Read(const char* productKey, LONG& error) {
  char path[MAX_PATH];
  if (!MarkPath(productKey, path)) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  win::UniqueKey key;
  error = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put());
  if (error != ERROR_SUCCESS) return false;
  // Written comes last: without it the mark is not whole yet.
  DWORD type = REG_NONE;
  DWORD size = sizeof(written_);
  error = RegQueryValueExA(key.get(), clean_up_mark::kWritten, nullptr, &type, reinterpret_cast<BYTE*>(&written_),
                           &size);
  if (error == ERROR_SUCCESS && (type != REG_QWORD || size != sizeof(written_))) error = ERROR_INVALID_DATA;
  if (error != ERROR_SUCCESS) return false;
  size = sizeof(exitCode_);
  error = RegQueryValueExA(key.get(), clean_up_mark::kExitCode, nullptr, &type, reinterpret_cast<BYTE*>(&exitCode_),
                           &size);
  if (error == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof(exitCode_))) error = ERROR_INVALID_DATA;
  if (error != ERROR_SUCCESS) return false;
  // The report, whose size is asked first; one that grows meanwhile is asked again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    size = 0;
    error = RegQueryValueExW(key.get(), clean_up_mark::kReport, nullptr, &type, nullptr, &size);
    if (error == ERROR_FILE_NOT_FOUND) return true;  // a mark without lines
    if (error != ERROR_SUCCESS) return false;
    if (type != REG_MULTI_SZ) {
      error = ERROR_INVALID_DATA;
      return false;
    }
    const DWORD chars = size / sizeof(wchar_t);
    if (report_ != nullptr) (void)HeapFree(GetProcessHeap(), 0, report_);
    // Two NULs more than stored: a value written without its ending still ends in the buffer.
    report_ = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (chars + 2) * sizeof(wchar_t)));
    if (report_ == nullptr) {
      error = ERROR_NOT_ENOUGH_MEMORY;
      return false;
    }
    size = chars * sizeof(wchar_t);
    error = RegQueryValueExW(key.get(), clean_up_mark::kReport, nullptr, &type, reinterpret_cast<BYTE*>(report_), &size);
    if (error == ERROR_MORE_DATA) continue;
    if (error != ERROR_SUCCESS) return false;
    reportChars_ = size / sizeof(wchar_t) + 2;
    return true;
  }
  return false;
}

const wchar_t* CleanUpMark::FirstLine() const {
  if (report_ == nullptr) return nullptr;
  return report_[0] == L'\0' ? nullptr : report_;
}

const wchar_t* CleanUpMark::Next(const wchar_t* line) const {
  const wchar_t* const end = report_ + reportChars_;
  const wchar_t* next = line;
  while (next < end && *next != L'\0') ++next;
  ++next;  // past the line's NUL
  return next < end && *next != L'\0' ? next : nullptr;
}

LONG DeleteCleanUpMark(const char* productKey) {
  char path[MAX_PATH];
  if (!MarkPath(productKey, path)) return ERROR_INVALID_NAME;
  LONG result = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY, 0);
  if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  result = DeleteIfEmpty(clean_up_mark::kParentPath);
  if (result != ERROR_SUCCESS) return result;
  return DeleteIfEmpty(clean_up_mark::kRootPath);
}
