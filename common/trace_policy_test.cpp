#include "trace_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FolderCase {
  const char* folder;
  bool allowed;
};

class TraceFolderName : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TraceFolderName, OnlyAFullLocalPath) {
  const char* problem = trace::FolderNameProblem(GetParam().folder);
  EXPECT_EQ(problem == nullptr, GetParam().allowed) << GetParam().folder << ": " << (problem ? problem : "allowed");
}

const FolderCase kFolderCases[] = {
    {"C:\\ProgramData\\numiDesk\\Trace", true},
    {"C:\\ProgramData\\numiDesk\\Trace\\", true},
    {"d:\\Logs", true},
    {"C:\\", true},  // the root's owner and access decide
    {"C:\\Logs\\v1.2", true},
    {"C:\\Logs\\.hidden", true},
    {"", false},
    {"Logs", false},
    {"Logs\\numiDesk", false},      // relative
    {".\\Logs", false},
    {"C:Logs", false},              // relative to the drive's current directory
    {"\\Logs", false},              // relative to the current drive
    {"\\\\server\\share\\Logs", false},  // another machine decides who writes there
    {"\\\\?\\C:\\Logs", false},
    {"\\\\.\\C:\\Logs", false},
    {"%ProgramData%\\Logs", false},
    {"C:\\Logs\\..\\Users\\Public", false},
    {"C:\\Logs\\..", false},
    {"C:\\Logs\\. \\x", false},
    {"C:\\Logs\\a:b", false},       // a stream, not a folder
    {"C:\\Logs\\a|b", false},
    {"1:\\Logs", false},
};

INSTANTIATE_TEST_SUITE_P(Table, TraceFolderName, ::testing::ValuesIn(kFolderCases));

}  // namespace
