// Texts that reach the programs through the ANSI calls, and whether the ANSI code page kept them.
//
// Windows keeps registry values and file names in Unicode. An ANSI call hands them over converted
// into the ANSI code page, and a character that the code page cannot hold comes through as "?" or
// as a look-alike that it does hold ("best fit": "Ā" reads as "A"). Such a text names something
// else than the original, so it must never be written back in the original's place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// `ansi` in Unicode, read in the ANSI code page, without a closing NUL; empty when it is empty or
// no valid text there.
std::vector<wchar_t> WideText(const std::string& ansi);

// The `length` characters at `wide` in the ANSI code page, as an ANSI call would give them (a
// character that the code page lacks as "?" or a look-alike: see IsWholeText); empty when they are
// empty or cannot be converted.
std::string AnsiText(const wchar_t* wide, std::size_t length);

// Whether `ansi`, as an ANSI call gave it, is the whole of the `length` characters at `wide`, the
// same text as the Unicode call gives it: converted back from the code page, it is `wide` again.
bool IsWholeText(const std::string& ansi, const wchar_t* wide, std::size_t length);

// `ansi` upper-cased by Windows' own rules for every letter, not only a to z. The letters are
// upper-cased as Unicode characters and the text is converted back: in UTF-8 an upper-case letter
// may take more or fewer bytes than its lower-case one. The text as it is when it is no valid
// text in the code page.
std::string UpperCase(const std::string& ansi);

// The number of the ANSI code page, for the trace.
unsigned AnsiCodePage();

}  // namespace platform
