#include "failure_text.h"

#include <gtest/gtest.h>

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

TEST(RuntimeErrorText, RightAlignsTheNumberInThreeCharacters) {
  EXPECT_EQ(failure::RuntimeErrorText(216, 0x401A2C), "Runtime error 216 at 00401A2C");
  EXPECT_EQ(failure::RuntimeErrorText(5, 0xABCDEF), "Runtime error   5 at 00ABCDEF");
  EXPECT_EQ(failure::RuntimeErrorText(42, 0), "Runtime error  42 at 00000000");
}

}  // namespace
