// Text primitives over ANSI byte strings. Positions count from 1; 0 means "none".
#pragma once

#include <cstddef>
#include <string>

namespace text {

// Position of the first occurrence of `what` in `in`, comparing bytes exactly;
// 0 when there is none or when either text is empty.
std::size_t Find(const std::string& in, const std::string& what);

// Upper-cases the ASCII letters a to z; every other byte stays as it is.
std::string UpperAscii(std::string s);

// Removes leading and trailing characters whose code is 0 to 32.
std::string Trim(const std::string& s);

// The text without its first n characters; empty when n is at least the length.
std::string RemoveFirst(const std::string& s, long long n);

// The first n characters; empty when n is 0 or less, the whole text when n exceeds the length.
std::string TakeFirst(const std::string& s, long long n);

// The text between double quotes, as the trace shows a path or a command.
std::string Quoted(const std::string& s);

}  // namespace text
