// Path rules over ANSI byte strings: only "\" and ":" separate, "/" is an ordinary character,
// and in a double-byte code page the second byte of a double-byte character is never a separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace paths {

// Tells whether a byte is the lead byte of a double-byte character in the code page at hand.
using LeadByteTest = bool (*)(unsigned char);

// A single-byte code page: no byte is a lead byte.
bool NoLeadBytes(unsigned char);

// Position (from 1) of the last character of `path` that is one of `chars`, scanning by
// characters so that a trail byte never counts; 0 when there is none.
std::size_t FindLastOf(const std::string& path, const char* chars, LeadByteTest isLead);

// Everything up to and including the last "\" or ":"; empty when there is none.
std::string DirectoryPrefix(const std::string& path, LeadByteTest isLead);

// Everything behind the last "\" or ":"; the whole path when there is none.
std::string FileNamePart(const std::string& path, LeadByteTest isLead);

// The directory of a path: up to its last "\" or ":"; a final "\" is dropped unless it is the
// first character or follows ":" or "\", so a root keeps its backslash. Empty when there is none.
std::string DirectoryPart(const std::string& path, LeadByteTest isLead);

// Whether the last character of `path` (not merely its last byte) is one of `chars`.
bool EndsWithOneOf(const std::string& path, const char* chars, LeadByteTest isLead);

// Appends "\" to a non-empty text whose last character is not "\"; empty stays empty.
// A trail byte 0x5C of a double-byte character is no backslash, so it gets one appended.
std::string AddSeparator(const std::string& dir, LeadByteTest isLead);

// Whether `c` begins a double-byte character. No code page has a lead byte below 0x81, so an ASCII
// byte (most of any path) is answered without asking the code page.
bool StartsDoubleByte(char c, LeadByteTest isLead);

// `c` upper-cased when it is an ASCII letter.
char UpperAscii(char c);

// ASCII letters upper-cased, trail bytes of double-byte characters left alone.
std::string FoldCase(std::string text, LeadByteTest isLead);

// For "\\server\share\rest": the length of "\\server\share", or 0 when it is no such path.
std::size_t ShareRootLength(std::string_view path);

// The path without its trailing backslashes (character-aware).
std::string WithoutTrailingBackslashes(std::string path, LeadByteTest isLead);

// "X:\..." or "\\server\share\..." (a device path such as \\?\ or \\.\ is none).
bool IsFullPath(const std::string& path);

// "\\server\share\..." alone.
bool IsSharePath(const std::string& path);

// A full path that names a drive root ("X:\") or a share root ("\\server\share").
bool IsRootPath(const std::string& path, LeadByteTest isLead);

// Equal as paths: ASCII letters compared without case (trail bytes of double-byte characters
// exactly), trailing backslashes ignored.
bool SamePath(const std::string& a, const std::string& b, LeadByteTest isLead);

// The DOS path that a final path name stands for: "\\?\C:\x" gives "C:\x", "\\?\UNC\srv\share\x"
// gives "\\srv\share\x"; any other text unchanged.
std::string PathOfFinalName(const std::string& finalName);

}  // namespace paths
