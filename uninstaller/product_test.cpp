#include "product.h"

#include <gtest/gtest.h>

namespace {

struct ProductCase {
  const char* fileName;
  const char* productKey;
};

class ProductSelection : public ::testing::TestWithParam<ProductCase> {};

TEST_P(ProductSelection, FollowsTheTagsInTheFileName) {
  EXPECT_EQ(SelectProductKey(GetParam().fileName), GetParam().productKey);
}

const ProductCase kProductCases[] = {
    {"Uninstaller.exe", "NumiDeskLite"},
    {"", "NumiDeskLite"},
    {"SSW_uninst.exe", "Swift-Sum-Wizard"},
    {"ssw.exe", "Swift-Sum-Wizard"},  // tags match in lower case too
    {"rrw.exe", "Rate Refresh for Writers"},
    {"SSW-RRW.exe", "Rate Refresh for Writers"},   // a later tag overrides an earlier one
    {"RRW-SSW.exe", "Rate Refresh for Writers"},   // the table's order decides, not the name's
    {"RCRW.exe", "RateComputeRefresh for Writers"},  // holds no "RRW"
    {"rcrw-ssw.exe", "RateComputeRefresh for Writers"},
    {"S-S-W.exe", "NumiDeskLite"},
    {"\xe4ssw.exe", "Swift-Sum-Wizard"},
    // UTF-8 names: 数字ssw.exe, and Ünïnstaller.exe, whose bytes hold no tag.
    {"\xE6\x95\xB0\xE5\xAD\x97ssw.exe", "Swift-Sum-Wizard"},
    {"\xC3\x9Cn\xC3\xAFnstaller.exe", "NumiDeskLite"},
};

INSTANTIATE_TEST_SUITE_P(Table, ProductSelection, ::testing::ValuesIn(kProductCases));

struct ModeCase {
  std::vector<std::string> arguments;
  Mode mode;
};

class ModeChoice : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeChoice, FollowsTheArguments) {
  EXPECT_EQ(ChooseMode(GetParam().arguments), GetParam().mode);
}

const ModeCase kModeCases[] = {
    {{}, Mode::HandOver},
    {{"-R"}, Mode::Chaining},
    {{"-r"}, Mode::Chaining},
    {{"-R", "x"}, Mode::Uninstall},
    {{"x", "-R"}, Mode::Uninstall},
    {{"start"}, Mode::Uninstall},
    {{"-R "}, Mode::Uninstall},
    {{"/R"}, Mode::Uninstall},
    {{""}, Mode::Uninstall},  // an argument, even an empty one
    {{"\xEF\xBC\x8DR"}, Mode::Uninstall},  // a full-width hyphen in UTF-8 is no "-"
    {{"<NDL_CUSTOM_UNINSTALLER>C:\\u.exe", "-fC:\\a"}, Mode::Uninstall},
    {{"-cleanup", "C:\\Program Files\\numiDesk\\"}, Mode::CleanUp},
    {{"-CleanUp"}, Mode::CleanUp},  // without its folder: the run refuses it
    {{"-cleanup", "C:\\a", "x"}, Mode::CleanUp},
    {{"x", "-cleanup", "C:\\a"}, Mode::Uninstall},
    {{"-cleanup "}, Mode::Uninstall},
    {{"/cleanup", "C:\\a"}, Mode::Uninstall},
    {{"-copy"}, Mode::PlaceCopy},
    {{"-COPY"}, Mode::PlaceCopy},
    {{"-copy", "C:\\a"}, Mode::Uninstall},  // the copy takes nothing
    {{"-copy "}, Mode::Uninstall},
    {{"-R:user"}, Mode::Chaining},
    {{"-r:USER"}, Mode::Chaining},
    {{"-R:machine"}, Mode::Chaining},
    {{"-R:Machine"}, Mode::Chaining},
    {{"-R:user", "x"}, Mode::Uninstall},  // a second argument: uninstall mode, as for "-R"
    {{"-R:machine", "/S"}, Mode::Uninstall},
    {{"-R:"}, Mode::Uninstall},
    {{"-R:users"}, Mode::Uninstall},
    {{"-R: user"}, Mode::Uninstall},
    {{"-R:user "}, Mode::Uninstall},
    {{"-R", ":user"}, Mode::Uninstall},
    {{"/R:user"}, Mode::Uninstall},
};

INSTANTIATE_TEST_SUITE_P(Table, ModeChoice, ::testing::ValuesIn(kModeCases));

struct ScopeRequestCase {
  std::vector<std::string> arguments;
  ScopeRequest request;
};

class ScopeRequestChoice : public ::testing::TestWithParam<ScopeRequestCase> {};

TEST_P(ScopeRequestChoice, FollowsTheOneArgument) {
  EXPECT_EQ(RequestedScope(GetParam().arguments), GetParam().request);
}

const ScopeRequestCase kScopeRequestCases[] = {
    {{}, ScopeRequest::Either},
    {{"-R"}, ScopeRequest::Either},
    {{"-r"}, ScopeRequest::Either},
    {{"-R:user"}, ScopeRequest::User},
    {{"-R:USER"}, ScopeRequest::User},
    {{"-r:User"}, ScopeRequest::User},
    {{"-R:machine"}, ScopeRequest::Machine},
    {{"-r:MACHINE"}, ScopeRequest::Machine},
    {{"-R:user", "x"}, ScopeRequest::Either},  // no chaining at all: uninstall mode
    {{"x", "-R:user"}, ScopeRequest::Either},
    {{"-R:"}, ScopeRequest::Either},
    {{"-R:usr"}, ScopeRequest::Either},
    {{"-R:user:machine"}, ScopeRequest::Either},
    {{"-copy"}, ScopeRequest::Either},
};

INSTANTIATE_TEST_SUITE_P(Table, ScopeRequestChoice, ::testing::ValuesIn(kScopeRequestCases));

struct ScopeCase {
  ScopeRequest request;
  bool machineEntry;
  bool userEntry;
  Scope scope;
};

class ScopeChoice : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(ScopeChoice, IsTheMachinesUnlessOnlyThePersonsEntryExistsOrTheUserIsAskedFor) {
  const ScopeCase& c = GetParam();
  EXPECT_EQ(ChooseScope(c.request, c.machineEntry, c.userEntry), c.scope);
}

const ScopeCase kScopeCases[] = {
    // "-R" alone: the machine's wherever it exists, exactly as before.
    {ScopeRequest::Either, true, false, Scope::Machine},
    {ScopeRequest::Either, true, true, Scope::Machine},
    {ScopeRequest::Either, false, true, Scope::User},
    {ScopeRequest::Either, false, false, Scope::Machine},  // the machine's "no entry to chain"
    // Asked for: never the other one, whichever entries exist.
    {ScopeRequest::Machine, false, true, Scope::Machine},
    {ScopeRequest::Machine, true, true, Scope::Machine},
    {ScopeRequest::Machine, false, false, Scope::Machine},
    {ScopeRequest::User, true, false, Scope::User},
    {ScopeRequest::User, true, true, Scope::User},
    {ScopeRequest::User, false, false, Scope::User},
};

INSTANTIATE_TEST_SUITE_P(Table, ScopeChoice, ::testing::ValuesIn(kScopeCases));

}  // namespace
