// Texts that reach the programs through the ANSI calls, and whether the ANSI code page kept them.
//
// Windows keeps registry values and file names in Unicode. An ANSI call hands them over converted
// into the ANSI code page, and a character that the code page cannot hold comes through as "?" or
// as a look-alike that it does hold ("best fit": "Ā" reads as "A"). Such a text names something
// else than the original, so it must never be written back in the original's place.
#pragma once

#include <string>

namespace platform {

// `ansi` in Unicode, read in the ANSI code page; empty when it is empty or no valid text there.
std::wstring WideText(const std::string& ansi);

// Whether `ansi`, as an ANSI call gave it, is the whole of `wide`, the same text as the Unicode
// call gives it: converted back from the code page, it is `wide` again.
bool IsWholeText(const std::string& ansi, const std::wstring& wide);

// The number of the ANSI code page, for the trace.
unsigned AnsiCodePage();

}  // namespace platform
