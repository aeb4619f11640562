// What the package's steps ask of the running installation: its properties, its log and its own
// tables, through the Windows Installer handle a custom action is given.
#pragma once

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include "unique_handle.h"

namespace win {
struct MsiHandleTraits {
  static MSIHANDLE Empty() { return 0; }
  static void Close(MSIHANDLE h) { (void)MsiCloseHandle(h); }
};
using UniqueMsiHandle = UniqueHandle<MSIHANDLE, MsiHandleTraits>;
}  // namespace win

namespace package {

// The property `name` into `value` (`size` characters with the NUL); false, with `value` empty,
// when it cannot be read whole.
bool GetProperty(MSIHANDLE install, const char* name, char* value, DWORD size);

// A line in the installation's log (INSTALLMESSAGE_INFO), "NumiDeskHelpers: " in front of it.
void Log(MSIHANDLE install, const wchar_t* line);
void Log(MSIHANDLE install, const char* a, const char* b = "", const char* c = "", const char* d = "");

// An error message: shown in a box with an OK button where the installation has a user interface,
// written into the log in every case.
void PostError(MSIHANDLE install, const char* text);

// The Type of the package's custom action `action` (its CustomAction row), or false with `error`
// naming the Windows Installer error (or ERROR_NOT_FOUND where there is no such row).
bool CustomActionType(MSIHANDLE install, const char* action, unsigned long& type, UINT& error);

}  // namespace package
