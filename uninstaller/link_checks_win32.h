// What a name in the swept directory really is. The clean-up runs elevated, and users may be able
// to write where it sweeps: a name there may be a link, and a call made through a link acts on what
// it leads to. So each file is opened first, and judged on what it opened as.
#pragma once

#include <windows.h>

#include <string>

#include "unique_handle.h"

// An existing file or folder opened with CreateFileA; empty when it cannot be opened (GetLastError
// says why).
win::UniqueObject OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags);

// The folder or file that `handle` is open on, as a DOS path ("C:\...", "\\server\share\...");
// empty when it cannot be read.
std::string FinalPathOf(HANDLE handle);

// A file of the swept directory, as it opened.
struct SweptFile {
  enum Kind {
    Own,               // a plain file of the directory itself, to delete by name; with one name, its
                       // attributes were reset through the handle
    SharedAttributes,  // a file with more than one name that is read-only, hidden or system: its
                       // attributes are every name's, so it is left as it is
    Link,              // a link, or a name that opened as a file somewhere else: never to be followed
    Unreadable,        // it could not be opened (gone, or no access): nothing was done to it
  };
  Kind kind = Unreadable;
  std::string finalPath;  // where it leads, for a link
  unsigned long names = 0;  // how many names the file has (hard links), where it was read
};

// Opens `path` (a file that the search found in `directory`, the final path of the held directory)
// and judges it. Only a file positively found to be the directory's own, with no other name, has
// its attributes reset to FILE_ATTRIBUTE_NORMAL, through that same handle, so that no link is ever
// followed to do it; attributes are never reset by name.
SweptFile ResetAttributesOfOwnFile(const std::string& path, const std::string& directory, DWORD foundAttributes);

// Removes the link at `path` itself, through a handle on the link (FILE_FLAG_OPEN_REPARSE_POINT)
// that is checked to be the link inside `directory` and not what it leads to. Where the system opens
// the target instead (Wine opens a Unix symbolic link's target), the link stays. False, with
// GetLastError set, when it stays.
bool RemoveLinkItself(const std::string& path, const std::string& directory);
