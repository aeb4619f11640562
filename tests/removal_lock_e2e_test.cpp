// The removal lock under Wine: one removal of a product at a time. A second removal that finds the
// lock held starts nothing and ends with 1618; a lock left by a run that died is taken; a mutex of
// the lock's name that an administrator's program did not make is passed over.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "chained_scenario.h"
#include "debug_trace.h"
#include "e2e_support.h"
#include "unique_handle.h"

namespace {

using chained_scenario::Entry;

constexpr DWORD kAnotherRemovalRuns = 1618;
// The lock of the scenarios' product, as RemovalLockName spells it.
constexpr char kLockName[] = "Global\\numiDesk-removal-numidesklite";
const char kHeldLine[] =
    "Uninstaller: nothing started: another removal of the product runs (it holds the removal lock)";

class RemovalLock : public chained_scenario::ChainedProduct {
 protected:
  // The program and command line of the chained UninstallString, as Add/Remove Programs starts it.
  std::string Program() const {
    const std::string value = Chained("UninstallString");
    return value.substr(1, value.find('"', 1) - 1);
  }
  int Runs() const {
    const std::string runs = e2e::ReadText(Record() + ".runs");
    int lines = 0;
    for (const char c : runs) lines += c == '\n' ? 1 : 0;
    return lines;
  }
};

// Two removals through the entry, the second started while the first one's uninstaller is at work
// (it takes 3 s): the product's uninstaller runs once, and the second removal ends with 1618 at once.
TEST_F(RemovalLock, TwoRemovalsAtOnceRunTheUninstallerOnce) {
  InstallEntry(Command("late-remove"));
  const std::string value = Chained("UninstallString");
  e2e::Child first = e2e::Start("", value);
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(Record()); }, e2e::kPatience))
      << "the first removal's uninstaller never ran";

  const e2e::TracedRun second = e2e::RunTraced(Program(), value, e2e::kPatience);

  const std::vector<std::string> lines = e2e::LinesOf(second, "Uninstaller");
  EXPECT_EQ(second.exitCode, kAnotherRemovalRuns) << Show(lines);
  EXPECT_TRUE(HasLine(lines, kHeldLine)) << Show(lines);
  EXPECT_EQ(e2e::WaitExit(first, 60000), 0u);
  e2e::Kill(first);
  EXPECT_EQ(Runs(), 1) << "the product's uninstaller ran more than once";
  EXPECT_TRUE(Removed());
}

// A mutex under the lock's name, made and held by this test in the ways that a removal, a run that
// died, or another program leave one.
struct HolderCase {
  const char* name;
  const char* descriptor;  // SDDL of the mutex made; null: an event under the name instead
  bool held;               // taken by this test (and kept) rather than left abandoned by a thread that ended
  DWORD exitCode;          // the removal's
  const char* traceLine;   // the start of a line the removal traces
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class LockHolder : public RemovalLock, public ::testing::WithParamInterface<HolderCase> {};

DWORD WINAPI TakeAndEnd(LPVOID mutex) { return WaitForSingleObject(static_cast<HANDLE>(mutex), 0); }

TEST_P(LockHolder, DecidesWhetherTheRemovalRuns) {
  const HolderCase& c = GetParam();
  InstallEntry(Command("remove"));
  win::UniqueObject object;
  if (c.descriptor == nullptr) {
    object.reset(CreateEventA(nullptr, TRUE, FALSE, kLockName));
    ASSERT_TRUE(object) << GetLastError();
  } else {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(c.descriptor, SDDL_REVISION_1,
                                                                     &attributes.lpSecurityDescriptor, nullptr));
    object.reset(CreateMutexA(&attributes, FALSE, kLockName));
    const DWORD made = GetLastError();
    LocalFree(attributes.lpSecurityDescriptor);
    ASSERT_TRUE(object) << made;
    ASSERT_NE(made, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a lock was left by an earlier case";
    if (c.held) {
      ASSERT_EQ(WaitForSingleObject(object.get(), 0), WAIT_OBJECT_0);
    } else {
      const win::UniqueObject thread(CreateThread(nullptr, 0, TakeAndEnd, object.get(), 0, nullptr));
      ASSERT_TRUE(thread);
      ASSERT_EQ(WaitForSingleObject(thread.get(), e2e::kPatience), WAIT_OBJECT_0);
      DWORD taken = WAIT_FAILED;
      ASSERT_TRUE(GetExitCodeThread(thread.get(), &taken));
      ASSERT_EQ(taken, WAIT_OBJECT_0) << "the thread did not take the mutex before it ended";
    }
  }

  const e2e::TracedRun run = e2e::RunTraced(Program(), Chained("UninstallString"), e2e::kPatience);

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_EQ(run.exitCode, c.exitCode) << Show(lines);
  EXPECT_TRUE(HasLine(lines, c.traceLine)) << "no line " << c.traceLine << "\n" << Show(lines);
  if (c.exitCode == kAnotherRemovalRuns) {
    EXPECT_FALSE(e2e::FileExists(Record())) << "the product's uninstaller was started";
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry()));
  } else {
    EXPECT_EQ(Runs(), 1);
    EXPECT_TRUE(Removed());
  }
  if (c.held && c.descriptor != nullptr) (void)ReleaseMutex(object.get());
}

const HolderCase kHolderCases[] = {
    // Another removal holds it: Administrators own it, as every removal makes it.
    {"HeldByAnotherRemoval", "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)", true, kAnotherRemovalRuns, kHeldLine},
    {"HeldByARemovalRunAsSystem", "O:SYD:P(A;;GA;;;SY)(A;;GA;;;BA)", true, kAnotherRemovalRuns, kHeldLine},
    // A run that died holding it: the next one takes it and goes on.
    {"LeftByARemovalThatDied", "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)", false, 0,
     "Uninstaller: removal lock: left by a removal that ended without releasing it; taken"},
    // Made first by a person's program that is not elevated: never trusted to keep a removal from running.
    {"HeldByAProgramNotElevated", "O:S-1-5-21-1004336348-1177238915-682003330-1001D:(A;;GA;;;WD)", true, 0,
     "Uninstaller: removal lock: \"Global\\numiDesk-removal-numidesklite\" is owned by "
     "S-1-5-21-1004336348-1177238915-682003330-1001, not by Administrators or SYSTEM; not trusted"},
    // One that shuts administrators out: it cannot even be opened.
    {"ShutsAdministratorsOut",
     "O:S-1-5-21-1004336348-1177238915-682003330-1001D:P(A;;GA;;;S-1-5-21-1004336348-1177238915-682003330-1001)", true,
     0, "Uninstaller: removal lock: \"Global\\numiDesk-removal-numidesklite\" cannot be opened, error 5; not an "
        "administrator's"},
    {"AnotherKindOfObjectUnderTheName", nullptr, true, 0,
     "Uninstaller: removal lock: \"Global\\numiDesk-removal-numidesklite\" cannot be opened, error 6; not an "
     "administrator's"},
};

INSTANTIATE_TEST_SUITE_P(Table, LockHolder, ::testing::ValuesIn(kHolderCases),
                         [](const ::testing::TestParamInfo<HolderCase>& info) { return info.param.name; });

// The clean-up after a package's removal finds the lock held by the removal through the entry that
// started msiexec: it leaves the clean-up to that removal and deletes nothing itself.
TEST_F(RemovalLock, CleanUpAfterThePackagesRemovalLeavesItToTheRemovalThatHoldsTheLock) {
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1,
                                                                   &attributes.lpSecurityDescriptor, nullptr));
  const win::UniqueObject held(CreateMutexA(&attributes, TRUE, kLockName));
  LocalFree(attributes.lpSecurityDescriptor);
  ASSERT_TRUE(held);

  const e2e::TracedRun run =
      e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -cleanup \"" + install_ + "\"", e2e::kPatience);

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_EQ(run.exitCode, 0u) << Show(lines);
  EXPECT_TRUE(HasLine(lines, "Uninstaller: clean-up after the package's removal: nothing done, another removal of the "
                         "product runs"))
      << Show(lines);
  EXPECT_TRUE(Untouched());
  (void)ReleaseMutex(held.get());
  // Released, the same clean-up runs.
  EXPECT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" -cleanup \"" + install_ + "\""), 0u);
  EXPECT_FALSE(e2e::DirectoryExists(install_));
  EXPECT_FALSE(SettingsPresent());
}

}  // namespace
