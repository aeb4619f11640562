// The close request of an uninstall run under Wine: every running instance of the main application
// is asked to quit, and the run waits for all of them, within one limit, before anything is removed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "chained_scenario.h"
#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"

namespace {

using e2e::Child;

class ApplicationEnd : public chained_scenario::ChainedProduct {
 protected:
  void TearDown() override {
    e2e::KillProcesses("standin_app.exe", 5000);
    ChainedProduct::TearDown();
  }

  // A stand-in main application; with `saveMs`, one that takes that long to end after the close
  // request and then writes `saveFile` and its settings value, as an application saving its work.
  static Child StartApplication(const std::string& saveMs = "", const std::string& saveFile = "") {
    const std::string program = e2e::Fixture("standin_app.exe");
    std::string line = "\"" + program + "\" numiDesk";
    if (!saveMs.empty()) line += " " + saveMs + " \"" + saveFile + "\"";
    Child app = e2e::Start(program, line);
    EXPECT_NE(e2e::WaitForMainWindow(app.pid), nullptr) << "the stand-in has no window";
    return app;
  }

  e2e::TracedRun RunRemoval(e2e::BreakAtCall* pause = nullptr) {
    const std::string value = Chained("UninstallString");
    return e2e::RunTraced(value.substr(1, value.find('"', 1) - 1), value, 60000, "", nullptr, pause);
  }

  static std::string Ended(const Child& app) {
    return "Uninstaller: close request: the application ended (process " + std::to_string(app.pid) + ")";
  }
};

// Two instances, each saving its work on the way out (into the installation directory and its
// settings key): both are asked, both end before the clean-up, and what they saved goes with it.
TEST_F(ApplicationEnd, EveryInstanceIsAskedAndEndsBeforeTheCleanUp) {
  InstallEntry(Command("remove"));
  Child first = StartApplication("1500", install_ + "first.ini");
  Child second = StartApplication("2500", install_ + "second.ini");

  const e2e::TracedRun run = RunRemoval();

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_EQ(run.exitCode, 0u) << Show(lines);
  EXPECT_EQ(e2e::WaitForQuit(first, 10000), static_cast<DWORD>(e2e::kQuitReceived)) << "the first was not asked";
  EXPECT_EQ(e2e::WaitForQuit(second, 10000), static_cast<DWORD>(e2e::kQuitReceived)) << "the second was not asked";
  EXPECT_TRUE(HasLine(lines, "Uninstaller: close request: 2 windows of class TUnitConverter32 found, WM_QUIT posted to each"))
      << Show(lines);
  EXPECT_TRUE(HasLine(lines, Ended(first))) << Show(lines);
  EXPECT_TRUE(HasLine(lines, Ended(second))) << Show(lines);
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "left: " << ::testing::PrintToString(e2e::ListFiles(install_));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, e2e::kSuiteKey)) << "an instance saved its settings after the clean-up";
  EXPECT_TRUE(Removed());
}

// Instances that end the moment they are asked, before the run would have come to wait for them:
// each process was opened before any request, so each is seen to end, at once, and the run goes on
// to the clean-up without waiting out the limit.
TEST_F(ApplicationEnd, InstancesThatEndAtOnceAreSeenToEnd) {
  InstallEntry(Command("remove"));
  Child first = StartApplication();
  Child second = StartApplication();

  const ULONGLONG started = GetTickCount64();
  const e2e::TracedRun run = RunRemoval();
  const ULONGLONG took = GetTickCount64() - started;

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_EQ(run.exitCode, 0u) << Show(lines);
  EXPECT_LT(took, 20000u) << "the run waited for an application that had ended\n" << Show(lines);
  EXPECT_EQ(e2e::WaitForQuit(first, 10000), static_cast<DWORD>(e2e::kQuitReceived));
  EXPECT_EQ(e2e::WaitForQuit(second, 10000), static_cast<DWORD>(e2e::kQuitReceived));
  EXPECT_TRUE(HasLine(lines, Ended(first))) << Show(lines);
  EXPECT_TRUE(HasLine(lines, Ended(second))) << Show(lines);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("cannot be opened"), std::string::npos) << line;
    EXPECT_EQ(line.find("still runs"), std::string::npos) << line;
  }
  EXPECT_TRUE(Removed());
}

// An application that ends the moment it is asked, exactly: the debugger holds the run at its
// first request (PostMessageA with WM_QUIT), asks both instances itself, waits until both have
// ended, and lets go of them, so that only a handle opened before the request still holds them;
// the run's own requests then reach no window. Only a process opened before the first request is
// seen to end.
TEST_F(ApplicationEnd, InstancesGoneBeforeTheRequestIsPostedAreSeenToEnd) {
  InstallEntry(Command("remove"));
  Child first = StartApplication();
  Child second = StartApplication();
  const HWND windows[] = {e2e::WaitForMainWindow(first.pid), e2e::WaitForMainWindow(second.pid)};

  bool goneMeanwhile = false;
  e2e::BreakAtCall pause;
  pause.linePrefix = "Uninstaller: mode: ";
  pause.dll = "user32.dll";
  pause.function = "PostMessageA";
  pause.secondArgumentIs = [](DWORD64 message) { return message == WM_QUIT; };
  pause.atCall = [&] {
    for (const HWND window : windows) (void)PostMessageA(window, WM_QUIT, 0, 0);
    const bool bothQuit = e2e::WaitForQuit(first, 10000) == static_cast<DWORD>(e2e::kQuitReceived) &&
                          e2e::WaitForQuit(second, 10000) == static_cast<DWORD>(e2e::kQuitReceived);
    // This process lets go of them: a process that nobody holds is gone from the system, and its
    // id opens nothing.
    first.process.reset();
    second.process.reset();
    goneMeanwhile = bothQuit;
  };
  const e2e::TracedRun run = RunRemoval(&pause);

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_TRUE(pause.reached) << "the run's close request was not held\n" << Show(lines);
  ASSERT_TRUE(goneMeanwhile) << "the instances did not end while the request was held";
  EXPECT_EQ(run.exitCode, 0u) << Show(lines);
  EXPECT_TRUE(HasLine(lines, Ended(first))) << Show(lines);
  EXPECT_TRUE(HasLine(lines, Ended(second))) << Show(lines);
  for (const std::string& line : lines) EXPECT_EQ(line.find("cannot be opened"), std::string::npos) << line;
  EXPECT_TRUE(Removed());
}

}  // namespace
