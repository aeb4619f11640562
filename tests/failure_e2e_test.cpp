// Unexpected failures under Wine: the box each program style shows, read off the screen, and the
// exit code that follows. The failing program links the same reporting as the shipped programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <tuple>

#include "e2e_support.h"
#include "registry_support.h"

namespace {

struct Box {
  std::string title;
  std::string text;
  bool hasIcon = false;
};

// Waits for the message box of process `pid`, reads it and presses OK.
Box ReadAndDismissBox(DWORD pid) {
  Box box;
  HWND window = nullptr;
  // The box counts as shown once it is visible with its text in place.
  const auto shown = [&] {
    window = e2e::FindTopLevelWindow(pid, "#32770");
    return window != nullptr && IsWindowVisible(window) && GetWindowTextLengthA(GetDlgItem(window, 0xFFFF)) > 0;
  };
  if (!e2e::WaitUntil(shown, e2e::kPatience)) {
    ADD_FAILURE() << "no message box appeared";
    return box;
  }
  char buffer[1024] = {};
  GetWindowTextA(window, buffer, sizeof(buffer));
  box.title = buffer;
  GetDlgItemTextA(window, 0xFFFF, buffer, sizeof(buffer));  // the box's text control
  box.text = buffer;
  const HWND icon = GetDlgItem(window, 0x440);  // the box's icon control
  box.hasIcon = icon != nullptr && IsWindowVisible(icon);
  PostMessageA(window, WM_COMMAND, IDOK, 0);
  return box;
}

// The failing program as the shipped programs are built and linked, and the same program built
// with C++ exceptions and the C++ library's own error helpers and operator new, which throw.
constexpr const char* kAsShipped = "failing_program.exe";
constexpr const char* kWithExceptions = "throwing\\failing_program.exe";

struct FailureCase {
  const char* name;
  const char* style;
  const char* mode;
  const char* title;
  std::string textPattern;  // regular expression for the whole text; RVA stands for the address
  DWORD exitCode;
  bool inProgram = true;  // the address lies in the program's own failing function
  // Built as the shipped programs are, without C++ exceptions; or (kWithExceptions) with them.
  const char* program = kAsShipped;
};

// Runs the failing program at `program` (beside the test, or in a folder there) in the case's style
// and mode, and checks the box it shows and the exit code it ends with.
void ExpectBoxAndExitCode(const FailureCase& c, const std::string& program, const std::string& scratchName) {
  e2e::ScratchDir scratch(scratchName);
  e2e::Child child = e2e::Start(e2e::Fixture(program), "failing_program.exe " + std::string(c.style) + " " + c.mode +
                                                           " \"" + scratch / "rva.txt" + "\"");
  const Box box = ReadAndDismissBox(child.pid);
  EXPECT_EQ(e2e::WaitExit(child, e2e::kPatience), c.exitCode);

  EXPECT_EQ(box.title, c.title);
  EXPECT_TRUE(box.hasIcon);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(box.text, match, std::regex(c.textPattern))) << box.text;
  if (!c.inProgram) return;
  // The reported address lies in the failing function, relative to the program's image.
  const unsigned long reported = std::strtoul(match[1].str().c_str(), nullptr, 16);
  const unsigned long function = std::strtoul(e2e::ReadText(scratch / "rva.txt").c_str(), nullptr, 16);
  EXPECT_GE(reported, function);
  EXPECT_LT(reported, function + 256);
}

class UnexpectedFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UnexpectedFailure, ShowsItsBoxAndEndsWithItsExitCode) {
  ExpectBoxAndExitCode(GetParam(), GetParam().program, std::string("failure-") + GetParam().name);
}

const std::string kAt = " at ([0-9A-F]{8})";

const FailureCase kFailureCases[] = {
    {"AccessFault", "application", "access", "Application Error",
     "Exception EAccessViolation in module failing_program\\.exe" + kAt +
         "\\.\\nAccess violation writing address 0+\\.",
     1},
    {"ExhaustedMemory", "application", "memory", "Application Error",
     "Exception EOutOfMemory in module failing_program\\.exe" + kAt + "\\.\\nOut of memory\\.", 1},
    // The C library's heap gives nothing more, and the report must still be shown: it builds its
    // text without the heap.
    {"CappedHeap", "application", "capped", "Application Error",
     "Exception EOutOfMemory in module failing_program\\.exe" + kAt + "\\.\\nOut of memory\\.", 1},
    {"ExhaustedMemoryThrown", "application", "memory", "Application Error",
     "Exception EOutOfMemory in module failing_program\\.exe" + kAt + "\\.\\nOut of memory\\.", 1, true,
     kWithExceptions},
    {"EscapedException", "application", "exception", "Application Error",
     "Exception std::runtime_error in module failing_program\\.exe" + kAt + "\\.\\nThe disk is full\\.", 1, true,
     kWithExceptions},
    {"MessageWithItsOwnDot", "application", "dotted", "Application Error",
     "Exception std::runtime_error in module failing_program\\.exe" + kAt + "\\.\\nThe disk is full\\.", 1, true,
     kWithExceptions},
    {"MessageIsNoFormat", "application", "format", "Application Error",
     "Exception std::runtime_error in module failing_program\\.exe" + kAt + "\\.\\n%s%s%n %p\\.", 1, true,
     kWithExceptions},
    {"SystemException", "application", "system", "Application Error",
     "Exception EExternalException in module .*" + kAt + "\\.\\nExternal exception E0001234\\.", 1, false},
    {"RuntimeAccessFault", "runtime", "access", "Error", "Runtime error 216" + kAt, 216},
    {"RuntimeExhaustedMemory", "runtime", "memory", "Error", "Runtime error 203" + kAt, 203, false},
    {"RuntimeOtherFailure", "runtime", "system", "Error", "Runtime error 217" + kAt, 217, false},
    // An exhausted stack is reported from a stack of its own, and never ends as a success. Where
    // the system cannot even dispatch the exception (Wine), it is reported at the guarded body.
    {"StackOverflow", "application", "stack", "Application Error",
     "Exception EStackOverflow in module failing_program\\.exe" + kAt + "\\.\\nStack overflow\\.", 1, false},
    {"RuntimeStackOverflow", "runtime", "stack", "Error", "Runtime error 202" + kAt, 202, false},
    // The C++ run-time's own termination ends in the same box, not in abort(): called, and where
    // an exception leaves a function that promised to throw none.
    {"Termination", "application", "terminate", "Application Error",
     "Exception Exception in module failing_program\\.exe" + kAt + "\\.\\nAbnormal program termination\\.", 1},
    {"TerminationByException", "application", "terminate", "Application Error",
     "Exception Exception in module failing_program\\.exe" + kAt + "\\.\\nAbnormal program termination\\.", 1, true,
     kWithExceptions},
};

INSTANTIATE_TEST_SUITE_P(Table, UnexpectedFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Where the C++ library itself fails: the box of the exception it reports such a failure with.
const FailureCase kLibraryFailureCases[] = {
    {"StringLengthError", "application", "length", "Application Error",
     "Exception std::length_error in module failing_program\\.exe" + kAt + "\\.\\nbasic_string::_M_create\\.", 1},
    {"StringOutOfRange", "application", "range", "Application Error",
     "Exception std::out_of_range in module failing_program\\.exe" + kAt +
         "\\.\\nbasic_string::substr: __pos \\(which is 5\\) > this->size\\(\\) \\(which is 3\\)\\.",
     1},
    {"StringFromNull", "application", "null", "Application Error",
     "Exception std::logic_error in module failing_program\\.exe" + kAt +
         "\\.\\nbasic_string: construction from null is not valid\\.",
     1},
    {"VectorLengthError", "application", "vector", "Application Error",
     "Exception std::length_error in module failing_program\\.exe" + kAt + "\\.\\nvector::reserve\\.", 1},
    {"AllocatorOutOfMemory", "application", "allocate", "Application Error",
     "Exception EOutOfMemory in module failing_program\\.exe" + kAt + "\\.\\nOut of memory\\.", 1},
    {"EmptyFunction", "application", "function", "Application Error",
     "Exception std::bad_function_call in module failing_program\\.exe" + kAt + "\\.\\nbad_function_call\\.", 1},
    // Before any report is set up, such a failure ends the program as a termination, reported at
    // a body that is not there yet.
    {"StringLengthErrorUnguarded", "unguarded", "length", "Application Error",
     "Exception Exception in module .*" + kAt + "\\.\\nAbnormal program termination\\.", 1, false},
};

// The failing program as the shipped programs are built, with the library's error helpers
// replaced by ours, and the same program with exceptions and the library's own helpers.
struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"OwnHelpers", kAsShipped}, {"LibraryHelpers", kWithExceptions}};

class LibraryFailure : public ::testing::TestWithParam<std::tuple<FailureCase, Build>> {};

TEST_P(LibraryFailure, ShowsTheBoxOfTheLibrarysExceptionWhicheverHelpersReportIt) {
  const FailureCase& c = std::get<0>(GetParam());
  const Build& build = std::get<1>(GetParam());
  ExpectBoxAndExitCode(c, build.program, std::string("failure-") + c.name + "-" + build.name);
}

INSTANTIATE_TEST_SUITE_P(Table, LibraryFailure,
                         ::testing::Combine(::testing::ValuesIn(kLibraryFailureCases), ::testing::ValuesIn(kBuilds)),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, Build>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- Where nobody can answer a box ----

class UnseenFailure : public ::testing::Test {
 protected:
  e2e::UnseenWindowStation station_;
};

struct UnseenCase {
  const char* style;
  const char* mode;
  DWORD exitCode;
  const char* line;  // how the report's line in the trace file begins
};

// No box waits there for ever: the report goes to the trace (here the trace file that the
// machine's policy asks for), and the program ends at once with its code, in both report styles.
TEST_F(UnseenFailure, EndsOnItsOwnWithItsCodeAndTracesTheReport) {
  ASSERT_TRUE(station_.made()) << "no window station that nobody sees, error " << GetLastError();
  const char kPolicyKey[] = "SOFTWARE\\Policies\\Tessavon\\numiDesk";
  const UnseenCase cases[] = {
      {"application", "access", 1,
       "failure shown to nobody, no box: Application Error: Exception EAccessViolation in module failing_program.exe at "},
      {"application", "memory", 1,
       "failure shown to nobody, no box: Application Error: Exception EOutOfMemory in module failing_program.exe at "},
      {"application", "capped", 1,
       "failure shown to nobody, no box: Application Error: Exception EOutOfMemory in module failing_program.exe at "},
      {"runtime", "access", 216, "failure shown to nobody, no box: Error: Runtime error 216 at "},
  };
  for (const UnseenCase& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.mode);
    e2e::ScratchDir scratch(std::string("unseen-") + c.style + "-" + c.mode);
    e2e::SetString(HKEY_LOCAL_MACHINE, kPolicyKey, "TraceFolder", scratch.path());
    e2e::Child child =
        e2e::Start(e2e::Fixture(kAsShipped),
                   "failing_program.exe " + std::string(c.style) + " " + c.mode + " \"" + scratch / "rva.txt" + "\"", "",
                   e2e::kUnseenDesktop);
    const DWORD exitCode = e2e::WaitExit(child, e2e::kPatience);
    if (exitCode == STILL_ACTIVE) e2e::Kill(child);
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Policies\\Tessavon");
    EXPECT_EQ(exitCode, c.exitCode) << "a box waits where nobody sees it";
    const std::string trace = e2e::ReadText(scratch / "numiDesk-trace.log");
    EXPECT_NE(trace.find(c.line), std::string::npos) << trace;
  }
}

}  // namespace
