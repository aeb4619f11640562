// What the copy in the Windows directory does with the file it finds at its path. Only the
// Uninstaller's own earlier copy may be replaced: a file that could not be told to be the
// Uninstaller is never overwritten.
#pragma once

// What the one handle opened on the copy's path found there.
enum class FoundAtCopy {
  Nothing,       // no file: the open failed with "file not found" or "path not found"
  Uninstaller,   // a file that carries the Uninstaller's mark
  OtherProgram,  // a file, read, without the mark
  Unidentified,  // a file (or whatever it is) that could not be opened or whose mark could not be read
};

enum class CopyStep {
  WriteNew,  // create the copy, failing if a file appears there meanwhile
  Replace,   // write the program's bytes over the file, through the handle that found the mark
  Leave,     // write nothing
};

CopyStep CopyStepFor(FoundAtCopy found);
