#include "failure_text.h"
#include "runtime_error_text.h"

#include <gtest/gtest.h>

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

}  // namespace
