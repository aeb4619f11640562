// The text rules over UTF-8, the ANSI code page of the programs on Windows 10 version 1903 and
// later. UTF-8 has no lead bytes in the double-byte sense (the programs' lead-byte test says no for
// every byte there): the rules run byte by byte, and they are right only because no byte of a
// multi-byte sequence is a separator, a dot, a quote, a blank, a control character or an ASCII
// letter. Characters of every length of sequence and every byte that can occur in one are tried
// here, each in the places where a rule could mistake one of its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args.h"
#include "paths.h"
#include "text.h"

namespace {

// The UTF-8 form of a code point (below 0x110000, no surrogate).
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Every character of planes 0 and 1 beyond ASCII (every two- and three-byte sequence, and every
// last two bytes of a four-byte one), and every 61st character of planes 2 to 16, as UTF-8 texts.
std::vector<std::string> NonAsciiCharacters() {
  std::vector<std::string> characters;
  for (char32_t c = 0x80; c < 0x110000; c += (c < 0x20000 ? 1 : 61)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    characters.push_back(Utf8(c));
  }
  characters.push_back(Utf8(0x10FFFF));
  return characters;
}

const std::vector<std::string>& Characters() {
  static const std::vector<std::string> characters = NonAsciiCharacters();
  return characters;
}

TEST(Utf8Encoding, ReachesEveryLengthOfSequence) {
  EXPECT_EQ(Utf8(0xE9), "\xC3\xA9");          // é
  EXPECT_EQ(Utf8(0x6570), "\xE6\x95\xB0");    // 数
  EXPECT_EQ(Utf8(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Characters().size(), 0x20000u - 0x80u - 0x800u + (0x110000u - 0x20000u + 60u) / 61u + 1u);
}

// Each character after a backslash, before one, around a dot: only the ASCII bytes split.
TEST(Utf8PathRules, NoByteOfACharacterIsASeparatorOrADot) {
  for (const std::string& ch : Characters()) {
    const std::string path = "C:\\" + ch + "\\" + ch + "." + ch;
    ASSERT_EQ(paths::DirectoryPrefix(path, paths::NoLeadBytes), "C:\\" + ch + "\\") << path;
    ASSERT_EQ(paths::FileNamePart(path, paths::NoLeadBytes), ch + "." + ch) << path;
    ASSERT_EQ(paths::DirectoryPart(path, paths::NoLeadBytes), "C:\\" + ch) << path;
    ASSERT_EQ(paths::FindLastOf(path, ".", paths::NoLeadBytes), 5 + 2 * ch.size()) << path;
    ASSERT_FALSE(paths::EndsWithOneOf("C:\\" + ch, "\\:.", paths::NoLeadBytes)) << path;
    ASSERT_EQ(paths::AddSeparator("C:\\" + ch, paths::NoLeadBytes), "C:\\" + ch + "\\") << path;
  }
}

// Each character unquoted, inside quotes with a blank, and joined to a quoted stretch.
TEST(Utf8ArgumentRule, NoByteOfACharacterIsABlankOrAQuote) {
  for (const std::string& ch : Characters()) {
    const std::string line = "p " + ch + " \"" + ch + " " + ch + "\" " + ch + "\"" + ch + "\"";
    const std::vector<std::string> expected = {ch, ch + " " + ch, ch + ch};
    ASSERT_EQ(args::SplitArguments(line), expected) << line;
    ASSERT_EQ(args::TextFrom(line, 2), "\"" + ch + " " + ch + "\" " + ch + "\"" + ch + "\"") << line;
  }
}

// Trimming takes off codes 0 to 32 only, upper-casing changes a to z only.
TEST(Utf8TextRules, TrimAndUpperCaseLeaveEveryCharacterWhole) {
  for (const std::string& ch : Characters()) {
    ASSERT_EQ(text::Trim(" \t" + ch + "\x01 "), ch);
    ASSERT_EQ(text::UpperAscii("a" + ch + "z"), "A" + ch + "Z");
    ASSERT_EQ(text::Find("x" + ch + "-f", "-f"), 2 + ch.size());
  }
}

}  // namespace
