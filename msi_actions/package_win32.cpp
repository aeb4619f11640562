#include "package_win32.h"

namespace package {

namespace {

constexpr char kPrefix[] = "NumiDeskHelpers: ";

// Posts a record whose field 1 holds the text and whose template writes it as it is: a bracket in a
// path is no property reference.
void PostWide(MSIHANDLE install, INSTALLMESSAGE kind, const wchar_t* format, const wchar_t* text) {
  win::UniqueMsiHandle record(MsiCreateRecord(1));
  if (!record) return;
  (void)MsiRecordSetStringW(record.get(), 0, format);
  (void)MsiRecordSetStringW(record.get(), 1, text);
  (void)MsiProcessMessage(install, kind, record.get());  // the log or the box is all it can do
}

void PostAnsi(MSIHANDLE install, INSTALLMESSAGE kind, const char* format, const char* text) {
  win::UniqueMsiHandle record(MsiCreateRecord(1));
  if (!record) return;
  (void)MsiRecordSetStringA(record.get(), 0, format);
  (void)MsiRecordSetStringA(record.get(), 1, text);
  (void)MsiProcessMessage(install, kind, record.get());
}

}  // namespace

bool GetProperty(MSIHANDLE install, const char* name, char* value, DWORD size) {
  DWORD length = size;
  if (MsiGetPropertyA(install, name, value, &length) == ERROR_SUCCESS) return true;
  value[0] = '\0';
  return false;
}

void Log(MSIHANDLE install, const wchar_t* line) {
  PostWide(install, INSTALLMESSAGE_INFO, L"NumiDeskHelpers: [1]", line);
}

void Log(MSIHANDLE install, const char* a, const char* b, const char* c, const char* d) {
  // The parts of one line are short texts of this DLL's and numbers: 1 KB holds them.
  char line[1024];
  line[0] = '\0';
  for (const char* part : {kPrefix, a, b, c, d}) {
    const int used = lstrlenA(line);
    const int room = static_cast<int>(sizeof(line)) - used;
    (void)lstrcpynA(line + used, part, room);  // a longer line is cut short, not overrun
  }
  PostAnsi(install, INSTALLMESSAGE_INFO, "[1]", line);
}

void PostError(MSIHANDLE install, const char* text) {
  PostAnsi(install, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), "[1]", text);
}

bool CustomActionType(MSIHANDLE install, const char* action, unsigned long& type, UINT& error) {
  win::UniqueMsiHandle database(MsiGetActiveDatabase(install));
  if (!database) {
    error = ERROR_INVALID_HANDLE;
    return false;
  }
  win::UniqueMsiHandle view;
  error = MsiDatabaseOpenViewA(database.get(), "SELECT `Type` FROM `CustomAction` WHERE `Action` = ?", view.put());
  if (error != ERROR_SUCCESS) return false;
  win::UniqueMsiHandle parameters(MsiCreateRecord(1));
  (void)MsiRecordSetStringA(parameters.get(), 1, action);
  error = MsiViewExecute(view.get(), parameters.get());
  if (error != ERROR_SUCCESS) return false;
  win::UniqueMsiHandle row;
  error = MsiViewFetch(view.get(), row.put());
  if (error == ERROR_NO_MORE_ITEMS) error = ERROR_NOT_FOUND;
  if (error != ERROR_SUCCESS) return false;
  const int value = MsiRecordGetInteger(row.get(), 1);
  if (value < 0) {  // MSI_NULL_INTEGER among them
    error = ERROR_INVALID_DATA;
    return false;
  }
  type = static_cast<unsigned long>(value);
  (void)MsiViewClose(view.get());
  return true;
}

}  // namespace package
