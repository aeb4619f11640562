// What a name in the swept directory really is. The clean-up runs elevated, and users may be able
// to write where it sweeps: a name there may be a link, and a call made through a link acts on what
// it leads to. So each file is opened first, once, judged on what it opened as, and whatever is
// done to it is done through that handle.
#pragma once

#include <windows.h>

#include <string>

#include "unique_handle.h"

// An existing file or folder opened with CreateFileA; empty when it cannot be opened (GetLastError
// says why).
win::UniqueObject OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags);

// Whether a failed open or deletion found nothing there: no such file, or no folder on its way.
inline bool IsNotThere(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The folder or file that `handle` is open on, as a DOS path ("C:\...", "\\server\share\...");
// empty when it cannot be read.
std::string FinalPathOf(HANDLE handle);

// A file of the swept directory, as it opened.
struct SweptFile {
  enum Kind {
    Own,               // a plain file of the directory itself
    SharedAttributes,  // a file with more than one name that is read-only, hidden or system: its
                       // attributes are every name's, so it is left as it is
    Link,              // a link, or a name that opened as a file somewhere else: never to be followed
    Unreadable,        // it could not be opened (gone, or no access): nothing was done to it
  };
  Kind kind = Unreadable;
  win::UniqueObject handle;  // open on what the name led to, for every kind but Unreadable
  // Whether `handle` may delete; when not (another program holds the file without sharing its
  // deletion), `refusal` is why.
  bool mayDelete = false;
  DWORD refusal = ERROR_SUCCESS;
  DWORD attributes = 0;      // as the handle read them
  unsigned long names = 0;   // how many names the file has (hard links)
  std::string finalPath;     // where it leads, for a link
};

// Opens `path` (a file that the search found in `directory`, the final path of the held directory)
// as itself (FILE_FLAG_OPEN_REPARSE_POINT), with the access that deleting it needs where that is
// granted, and judges it through that handle. Nothing is changed.
SweptFile OpenSweptFile(const std::string& path, const std::string& directory, DWORD foundAttributes);

// Deletes a file judged Own through its handle; it goes when the handle is closed. With one name, a
// read-only, hidden or system file first has its attributes reset to FILE_ATTRIBUTE_NORMAL through
// the same handle (also when the handle may not delete, so that the file can go by name once it is
// free): attributes are never reset by name, and no link is ever followed to do it. False, with
// GetLastError set, when the handle may not delete or the system refused the deletion.
bool DeleteOwnFile(const SweptFile& file);

// Removes a file judged Link itself, through its handle, where that handle is on the link inside
// `directory` (`path` being its name there) and not on what it leads to. Where the system opened the
// target instead (Wine opens a Unix symbolic link's target), the link stays. False, with
// GetLastError set, when it stays.
bool RemoveLinkItself(const SweptFile& link, const std::string& path, const std::string& directory);
