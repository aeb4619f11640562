#include "failure_text.h"
#include "runtime_error_text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

TEST(ApplicationErrorText, FillsTheFiveFieldsInOrder) {
  EXPECT_EQ(failure::ApplicationErrorText("EAccessViolation", "Setcopy.exe", 0x1A2B,
                                          "Access violation reading address 00000000"),
            "Exception EAccessViolation in module Setcopy.exe at 00001A2B.\n"
            "Access violation reading address 00000000.");
}

TEST(ApplicationErrorText, AddsNoSecondDotAndTakesOutsideTextLiterally) {
  EXPECT_EQ(failure::ApplicationErrorText("std::runtime_error", "U.exe", 0xFFFFFFFF, "Disk is full."),
            "Exception std::runtime_error in module U.exe at FFFFFFFF.\nDisk is full.");
  EXPECT_EQ(failure::ApplicationErrorText("%s", "%n.exe", 0, "%s%n%p"),
            "Exception %s in module %n.exe at 00000000.\n%s%n%p.");
  EXPECT_EQ(failure::ApplicationErrorText("E", "m", 1, ""), "Exception E in module m at 00000001.\n.");
}

// Written into a fixed buffer, as a report whose memory is used up writes it: whole where it fits,
// cut short (and ended) where it does not, never beyond the buffer.
TEST(ApplicationErrorText, IntoAFixedBufferIsCutShortAndEnded) {
  char text[64];
  std::memset(text, '#', sizeof(text));
  failure::WriteApplicationErrorText(text, 48, "EOutOfMemory", "Uninstaller.exe", 0x10, "Out of memory");
  EXPECT_EQ(std::string(text), std::string("Exception EOutOfMemory in module Uninstaller.exe at 00000010.\nOut of memory.")
                                   .substr(0, 47));
  EXPECT_EQ(text[48], '#') << "written beyond the buffer";
  failure::WriteApplicationErrorText(text, 1, "E", "m", 1, "x");
  EXPECT_EQ(text[0], '\0');
  failure::WriteApplicationErrorText(text, sizeof(text), "E", "m", 1, "x");
  EXPECT_EQ(std::string(text), "Exception E in module m at 00000001.\nx.");
}

std::string RuntimeErrorText(int number, std::uint32_t address) {
  char text[failure::kRuntimeErrorTextSize];
  std::memset(text, '#', sizeof(text));
  failure::RuntimeErrorText(number, address, text);
  return std::string(text, sizeof(text));  // the NUL must be the last byte
}

TEST(RuntimeErrorText, RightAlignsTheNumberInThreeCharacters) {
  EXPECT_EQ(RuntimeErrorText(216, 0x401A2C), std::string("Runtime error 216 at 00401A2C", 30));
  EXPECT_EQ(RuntimeErrorText(5, 0xABCDEF), std::string("Runtime error   5 at 00ABCDEF", 30));
  EXPECT_EQ(RuntimeErrorText(42, 0), std::string("Runtime error  42 at 00000000", 30));
  EXPECT_EQ(RuntimeErrorText(202, 0xFFFFFFFF), std::string("Runtime error 202 at FFFFFFFF", 30));
  EXPECT_EQ(RuntimeErrorText(0, 0x10), std::string("Runtime error   0 at 00000010", 30));
}

TEST(HexText, GivesAtLeastTheDigitsAskedFor) {
  EXPECT_EQ(failure::HexText(0, 8), "00000000");
  EXPECT_EQ(failure::HexText(0xE0001234, 8), "E0001234");
  EXPECT_EQ(failure::HexText(0x1A, 16), "000000000000001A");
  EXPECT_EQ(failure::HexText(0x123456789ULL, 8), "123456789");
  EXPECT_EQ(failure::HexText(~0ULL, 2), "FFFFFFFFFFFFFFFF");
}

struct TypeNameCase {
  const char* mangled;
  const char* readable;
};

class ReadableTypeName : public ::testing::TestWithParam<TypeNameCase> {};

TEST_P(ReadableTypeName, ReadsClassNamesAndKeepsTheRest) {
  EXPECT_EQ(failure::ReadableTypeName(GetParam().mangled), GetParam().readable);
}

const TypeNameCase kTypeNames[] = {
    {"St13runtime_error", "std::runtime_error"},
    {"St9bad_alloc", "std::bad_alloc"},
    {"9DiskError", "DiskError"},
    {"N8Tessavon9DiskErrorE", "Tessavon::DiskError"},
    {"NSt3ios7failureE", "std::ios::failure"},
    {"i", "i"},                                    // a fundamental type
    {"St6vectorIiSaIiEE", "St6vectorIiSaIiEE"},    // template arguments are beyond it
    {"N8Tessavon9DiskErrorE1x", "N8Tessavon9DiskErrorE1x"},
    {"99Short", "99Short"},                        // a length past the end
    {"St", "St"},
    {"", ""},
    {"0x", "0x"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadableTypeName, ::testing::ValuesIn(kTypeNames));

std::string LibraryMessage(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string message = failure::LibraryMessage(format, arguments);
  va_end(arguments);
  return message;
}

TEST(LibraryMessage, FillsTextsAndSizesInOrder) {
  EXPECT_EQ(LibraryMessage("%s: __pos (which is %zu) > this->size() (which is %zu)", "basic_string::substr",
                           std::size_t{5}, std::size_t{3}),
            "basic_string::substr: __pos (which is 5) > this->size() (which is 3)");
  EXPECT_EQ(LibraryMessage("vector::_M_range_check: __n (which is %zu) >= this->size() (which is %zu)",
                           static_cast<std::size_t>(-1), std::size_t{0}),
            "vector::_M_range_check: __n (which is " + std::to_string(static_cast<std::size_t>(-1)) +
                ") >= this->size() (which is 0)");
  EXPECT_EQ(LibraryMessage("%s%s|%zu%zu", "a", "", std::size_t{10}, std::size_t{0}), "a|100");
}

TEST(LibraryMessage, KeepsWhatIsNoConversionOfItsOwn) {
  EXPECT_EQ(LibraryMessage("100%% sure"), "100% sure");
  EXPECT_EQ(LibraryMessage("%d %p %n %zx %z"), "%d %p %n %zx %z");
  EXPECT_EQ(LibraryMessage("ends in %"), "ends in %");
  EXPECT_EQ(LibraryMessage("%s", "%s%zu"), "%s%zu");  // an argument is never read as a format
  EXPECT_EQ(LibraryMessage(""), "");
}

}  // namespace
