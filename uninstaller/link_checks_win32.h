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

// The folder or file that `handle` is open on, as the system names it ("\\?\C:\...",
// "\\?\UNC\server\share\..."), read once; empty when it cannot be read.
std::wstring WideFinalPathOf(HANDLE handle);

// Whether two handles are open on the same file or folder (the same volume and file index).
bool IsSameFile(HANDLE a, HANDLE b);

// Whether `finalPath` (WideFinalPathOf of `handle`) opens, by that path, as the same file or folder
// as `handle` (same volume, same file index). Under Wine a handle's final path is the path it was
// opened by, and stays so when a folder above is renamed afterwards: the path may name another
// file by now. (On Windows a held directory's folders above cannot be renamed.)
bool NamesSameFile(const std::wstring& finalPath, HANDLE handle);

// A final path as WideFinalPathOf gives it, as a DOS path in the ANSI code page, for the trace.
std::string ShownPath(const std::wstring& finalPath);

// The directory that the sweep holds open: every file of it is opened relative to `handle`, by its
// name as the directory's listing gives it, never by a path that names the directory: a folder put
// in the directory's place (through a folder above it) is never reached. `finalPath` is where the
// handle is, as WideFinalPathOf read it.
struct SweptDirectory {
  HANDLE handle = nullptr;
  std::wstring finalPath;
  // Whether its volume may still delete with POSIX semantics: false once it refused them as
  // unknown, so that they are not asked for again (Wine 8 and FAT volumes have none, and under Wine
  // each refusal costs a third of a plain file's sweep).
  bool posixDeletion = true;
};

// Opens `name`, a file of the directory open as `directory`, relative to that handle and as itself
// (FILE_OPEN_REPARSE_POINT, never a folder); empty when it cannot be opened (GetLastError says why).
win::UniqueObject OpenInDirectory(HANDLE directory, const std::wstring& name, DWORD access);

// Renames the open file `file` to `name` inside the directory open as `directory`, through both
// handles (no path names either); an existing file of that name stays. False, with GetLastError
// set, when it is not renamed.
bool RenameInDirectory(HANDLE file, HANDLE directory, const std::wstring& name);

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
  // deletion), `refusal` is why, and for an Unreadable file why it could not be opened or read.
  bool mayDelete = false;
  DWORD refusal = ERROR_SUCCESS;
  DWORD attributes = 0;      // as the handle read them
  unsigned long names = 0;   // how many names the file has (hard links); read only where an attribute is to be reset
  std::wstring finalPath;    // where the handle is (WideFinalPathOf), read once when it opened
};

// Whether an open that may not delete is judged all the same: at the first try, so that the file
// is reset and judged; at a retry, where nothing is done without the right to delete, it is not.
enum class WithoutDeletion { Judge, Skip };

// Where a file's attributes come from when the listing shows it plain: read through the handle, or
// taken from the listing (one question fewer of the file system; see OpenSweptFile).
enum class PlainAttributes { FromHandle, FromListing };

// Opens `name` (a file that the listing of `directory` gave) relative to the held directory, as
// itself, with the access that deleting it needs where that is granted, and judges it through that
// handle. Nothing is changed. With WithoutDeletion::Skip, an open that may not delete is left
// Unreadable, with GetLastError and `refusal` saying why. With PlainAttributes::FromListing, a file
// that the listing showed without a read-only, hidden, system or reparse-point attribute, and that
// opened with the right to delete, keeps the listing's attributes unread: should it have become
// read-only since, its deletion is refused and the next try reads them through the handle; should it
// have become a link, the handle is on the link itself (or, under Wine, its final path lies elsewhere).
SweptFile OpenSweptFile(const SweptDirectory& directory, const std::wstring& name, DWORD foundAttributes,
                        WithoutDeletion withoutDeletion = WithoutDeletion::Judge,
                        PlainAttributes plainAttributes = PlainAttributes::FromHandle);

// Deletes a file judged Own through its handle; it goes when the handle is closed. With one name, a
// read-only, hidden or system file first has its attributes reset to FILE_ATTRIBUTE_NORMAL through
// the same handle (also when the handle may not delete, so that the file can go once it is free):
// attributes are never reset by name, and no link is ever followed to do it. False, with
// GetLastError set, when the handle may not delete or the system refused the deletion.
bool DeleteOwnFile(const SweptFile& file, SweptDirectory& directory);

// Removes a file judged Link itself, through its handle, where that handle is on the link named
// `name` inside `directory` and not on what it leads to. Where the system opened the target instead
// (Wine opens a Unix symbolic link's target), the link stays. False, with GetLastError set, when it
// stays.
bool RemoveLinkItself(const SweptFile& link, SweptDirectory& directory, const std::wstring& name);
