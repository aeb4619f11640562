/*
 * Pins the edges of the text helpers: empty input, embedded NULs, bytes above 0x7F and counts
 * outside the text.
 */
#include "text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFind, PositionsCountFromOneAndZeroMeansNone) {
  EXPECT_EQ(text::Find("abcabc", "bc"), 2u);
  EXPECT_EQ(text::Find("abc", "abc"), 1u);
  EXPECT_EQ(text::Find("abc", "C"), 0u);  // case-sensitive
  EXPECT_EQ(text::Find("abc", "abcd"), 0u);
  EXPECT_EQ(text::Find("", "a"), 0u);
  EXPECT_EQ(text::Find("abc", ""), 0u);
  // The explicit length keeps the NUL and the "b" behind it; as a plain literal the text would end
  // after "a".
  EXPECT_EQ(text::Find(std::string("a\0b", 3), "b"), 3u);
}

TEST(TextUpperAscii, OnlyLettersAToZChange) {
  EXPECT_EQ(text::UpperAscii("ssw-rrw_1.exe"), "SSW-RRW_1.EXE");
  EXPECT_EQ(text::UpperAscii("\xe4\xfc\x82\x61"), "\xe4\xfc\x82\x41");  // high bytes stay
  // The direct neighbours of a to z and of A to Z, which catch a range test that is off by one.
  EXPECT_EQ(text::UpperAscii("`{@["), "`{@[");
}

TEST(TextTrim, RemovesCodesZeroToThirtyTwoAtBothEnds) {
  // The length of 10 is needed because the text starts with a NUL.
  EXPECT_EQ(text::Trim(std::string("\0\t\x1f a b \r\n", 10)), "a b");
  EXPECT_EQ(text::Trim(" \x01 "), "");
  EXPECT_EQ(text::Trim("\xa0x\xa0"), "\xa0x\xa0");  // 0xA0 is no blank
}

TEST(TextRemoveAndTake, ClampAtBothEnds) {
  EXPECT_EQ(text::RemoveFirst("abcdef", 2), "cdef");
  EXPECT_EQ(text::RemoveFirst("abc", 3), "");
  EXPECT_EQ(text::RemoveFirst("abc", 99), "");
  EXPECT_EQ(text::RemoveFirst("abc", 0), "abc");
  EXPECT_EQ(text::TakeFirst("abcdef", 2), "ab");
  EXPECT_EQ(text::TakeFirst("abc", 0), "");
  EXPECT_EQ(text::TakeFirst("abc", -1), "");
  EXPECT_EQ(text::TakeFirst("abc", 99), "abc");
}

}  // namespace
