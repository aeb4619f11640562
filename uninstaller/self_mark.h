// The mark that every build of the Uninstaller carries as a resource. By it the Uninstaller
// recognises itself in a program file whatever that file is named, wherever it lies and whichever
// copy it is. Read by the resource compiler as well (self_mark.rc).
#ifndef UNINSTALLER_SELF_MARK_H
#define UNINSTALLER_SELF_MARK_H

// The resource's content; never change it, or new builds stop recognising older ones.
#define UNINSTALLER_SELF_MARK_TEXT "numiDesk Uninstaller: never chained to itself"

#ifndef RC_INVOKED
#include <cstddef>
#include <string>

// Name of the RCDATA resource that holds the mark.
extern const char kSelfMarkName[];  // "NUMIDESK_UNINSTALLER"

// Whether the bytes of that resource are the mark (exactly, with or without a closing NUL).
bool IsSelfMark(const std::string& resourceBytes);

// Whether the bytes of a program file, as it lies on disk (32-bit or 64-bit), hold the mark: an
// RT_RCDATA resource named kSelfMarkName (in any letter case, its first language) whose bytes are
// the mark. False for anything that is no program file, or whose resources lie outside its bytes.
bool HoldsSelfMark(const unsigned char* file, std::size_t size);
#endif

#endif
