/*
 * Checks the guard's path decisions with made-up refused places, drive letters and machine names,
 * handed in as plain values. The wide rules are tables: each row becomes a test of its own, and
 * one body per table runs the guard on the row and compares the reason and, where there is one,
 * the folder or trace line. Single tests pin down the steps beneath: how a path is split into
 * names, how deep it is, and how an administrative share maps to a drive. The refused places of
 * the first table also serve the final-path tests, so a change to them can alter expected results
 * in both. Trace lines are compared as whole strings, so a new wording must be changed here as
 * well.
 */
#include "sweep_guard.h"

#include <gtest/gtest.h>

#include "test_code_pages.h"

namespace {

// The Windows directory, a person's Downloads, and Documents redirected to a share refuse every
// folder inside them too; Program Files, a profile and the public Documents only themselves.
const std::vector<RefusedPlace> kShared = {
    {"C:\\windows", true},           {"C:\\Program Files", false},
    {"C:\\users\\Public\\Documents", false}, {"C:\\users\\bob", false},
    {"C:\\users\\bob\\Downloads", true}, {"\\\\files\\home\\bob\\Documents", true},
    {"C:\\windows\\system32", true},     {"C:\\windows\\Temp", false},
    // The machine's Start Menu, its Programs and Startup, and a person's LocalLow and Programs refuse
    // only themselves: a product's shortcut folder and a per-user application folder stay allowed.
    {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu", false},
    {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", false},
    {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup", false},
    {"C:\\users\\bob\\AppData\\LocalLow", false},
    {"C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", false},
};

using V = SweepVerdict;

// One directory and the verdict expected for it. Two tables use this row type, each judged against
// its own list of refused places.
struct SweepCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and must be unique within its table.
  const char* name;
  const char* directory;
  // Must be true exactly when `reason` is Allowed. It is written out because MaySweep is called as
  // well as JudgeSweep.
  bool maySweep;
  V::Reason reason;
  // A shared folder stands here as the list of places spells it, not as the directory does:
  // "c:\program files" expects "C:\Program Files". Empty for Allowed, NotFullPath and Stream.
  const char* matched;  // the root or shared folder the verdict names
};

class SweepGuard : public ::testing::TestWithParam<SweepCase> {};

// Judges each row twice, with all the places and with only those that are shallow enough to
// matter, and expects one and the same verdict.
TEST_P(SweepGuard, AllowsOnlyAFolderOfItsOwn) {
  const SweepCase& c = GetParam();
  EXPECT_EQ(MaySweep(c.directory, kShared, paths::NoLeadBytes), c.maySweep);
  const SweepVerdict verdict = JudgeSweep(c.directory, kShared, paths::NoLeadBytes);
  EXPECT_EQ(verdict.reason, c.reason);
  // A root written out comes back as written ("D:\\" with both backslashes), but one reached
  // through ".." is rebuilt from the split: "C:\Apps\..\..\" gives "C:\".
  EXPECT_EQ(verdict.folder, c.matched);
  // The Windows half reads only the places that are no deeper than the directory: without the
  // others, the verdict is the same.
  std::vector<RefusedPlace> shallow;
  // Keeps the places in the order of the full list, so that the two judgments differ only in the
  // deeper places left out.
  for (const RefusedPlace& place : kShared) {
    // A place with more names than the directory can neither equal it nor be the beginning of it.
    // "C:\WINDOWS\" has depth 2, so "C:\windows\system32" with 3 names is left out and
    // "C:\windows" stays. A directory that is no full path has depth 0 and keeps no place at all,
    // which changes nothing, since its verdict falls before the places are read.
    if (GuardDepth(place.folder, paths::NoLeadBytes) <= GuardDepth(c.directory, paths::NoLeadBytes)) {
      shallow.push_back(place);
    }
  }
  // If this verdict differed from the first one, a caller that skips deeper places by GuardDepth
  // would decide differently from one that compares them all.
  const SweepVerdict withoutDeeper = JudgeSweep(c.directory, shallow, paths::NoLeadBytes);
  EXPECT_EQ(withoutDeeper.reason, verdict.reason);
  EXPECT_EQ(withoutDeeper.folder, verdict.folder);
}

// The expected folder shows which place won. "c:\WINDOWS\System32\drivers\numi" lies inside
// "C:\windows" (2 names) and "C:\windows\system32" (3 names), and the one with more names decides,
// whatever their order in the list. "C:\Windows/Temp/numiDesk/" is refused by "C:\windows"
// although "C:\windows\Temp" is nearer, because that place refuses only itself.
const SweepCase kSweepCases[] = {
    {"ProductFolder", "C:\\Program Files\\numiDesk\\", true, V::Allowed, ""},
    {"ProductFolderWithoutBackslash", "C:\\Apps\\numiDesk", true, V::Allowed, ""},
    {"UncProductFolder", "\\\\srv\\share\\numiDesk\\", true, V::Allowed, ""},
    {"Empty", "", false, V::NotFullPath, ""},
    {"Relative", "numiDesk\\", false, V::NotFullPath, ""},
    {"RootRelative", "\\numiDesk\\", false, V::NotFullPath, ""},
    {"DriveRelative", "C:numiDesk\\", false, V::NotFullPath, ""},
    {"DriveOnly", "C:", false, V::NotFullPath, ""},
    {"DriveRoot", "C:\\", false, V::Root, "C:\\"},
    {"DriveRootDoubled", "D:\\\\", false, V::Root, "D:\\\\"},
    {"ShareRoot", "\\\\srv\\share\\", false, V::Root, "\\\\srv\\share\\"},
    {"ShareRootWithoutBackslash", "\\\\srv\\share", false, V::Root, "\\\\srv\\share"},
    {"ServerOnly", "\\\\srv\\", false, V::NotFullPath, ""},
    {"DevicePath", "\\\\?\\C:\\Apps\\numiDesk\\", false, V::NotFullPath, ""},
    {"DeviceNamespace", "\\\\.\\C:\\Apps\\", false, V::NotFullPath, ""},
    {"WindowsDirectory", "C:\\WINDOWS\\", false, V::SharedFolder, "C:\\windows"},
    {"ProgramFilesOtherCase", "c:\\program files", false, V::SharedFolder, "C:\\Program Files"},
    {"SharedFolderWithBackslashes", "C:\\users\\public\\documents\\\\", false, V::SharedFolder, "C:\\users\\Public\\Documents"},
    // Everything inside the Windows directory or a person's folder, however it is spelled.
    {"InsideWindowsDirectory", "C:\\windows\\numiDesk\\", false, V::InsideSharedFolder, "C:\\windows"},
    // The nearest place names the refusal.
    {"DeepInsideSystem32", "c:\\WINDOWS\\System32\\drivers\\numi", false, V::InsideSharedFolder,
     "C:\\windows\\system32"},
    {"WindowsTempItself", "C:\\Windows\\TEMP\\", false, V::SharedFolder, "C:\\windows\\Temp"},
    {"InsideWithTrailingDotsAndSpaces", "C:\\Windows. .\\numiDesk.\\", false, V::InsideSharedFolder, "C:\\windows"},
    {"InsideThroughDotDot", "C:\\Apps\\..\\Windows\\.\\numiDesk", false, V::InsideSharedFolder, "C:\\windows"},
    {"InsideWithSlashes", "C:\\Windows/Temp/numiDesk/", false, V::InsideSharedFolder, "C:\\windows"},
    {"InsideWithDoubledSeparators", "C:\\\\Windows\\\\Fonts", false, V::InsideSharedFolder, "C:\\windows"},
    {"InsideThroughAdminShare", "\\\\localhost\\C$\\Windows\\Fonts\\", false, V::InsideSharedFolder, "C:\\windows"},
    {"DevicePathInsideWindows", "\\\\?\\C:\\Windows\\numiDesk\\", false, V::NotFullPath, ""},
    {"InsidePersonsDownloads", "C:\\Users\\BOB\\downloads\\Setups\\numiDesk\\", false, V::InsideSharedFolder,
     "C:\\users\\bob\\Downloads"},
    {"PersonsDownloads", "C:\\users\\bob\\Downloads\\", false, V::SharedFolder, "C:\\users\\bob\\Downloads"},
    {"InsideRedirectedDocuments", "\\\\FILES\\Home\\bob\\documents\\numiDesk", false, V::InsideSharedFolder,
     "\\\\files\\home\\bob\\Documents"},
    {"ProfileRoot", "c:\\users\\Bob\\", false, V::SharedFolder, "C:\\users\\bob"},
    {"DotDotUpToTheRoot", "C:\\Apps\\..\\..\\", false, V::Root, "C:\\"},
    {"NameOfDotsOnly", "C:\\Apps\\...\\numiDesk\\", false, V::NotFullPath, ""},
    // A stream of a folder is that folder to Windows: a name with ":" is refused.
    {"StreamOfARefusedFolder", "C:\\users\\Public\\Documents::$INDEX_ALLOCATION\\", false, V::Stream, ""},
    {"StreamOfTheProfile", "C:\\users\\bob::$INDEX_ALLOCATION", false, V::Stream, ""},
    {"NamedStream", "C:\\Apps\\numiDesk:data\\", false, V::Stream, ""},
    {"StreamOnAShare", "\\\\files\\home\\bob\\Documents:x\\y", false, V::Stream, ""},
    {"NameOfDotsAndSpacesOnly", "C:\\Apps\\. .\\", false, V::NotFullPath, ""},
    // Folders beside a refused place, or inside one that refuses only itself, stay allowed.
    {"PerUserApplicationFolder", "C:\\users\\bob\\AppData\\Local\\numiDesk\\", true, V::Allowed, ""},
    {"NameThatStartsLikeWindows", "C:\\WindowsApps\\numiDesk\\", true, V::Allowed, ""},
    {"NameThatStartsLikeDownloads", "C:\\users\\bob\\Downloads2\\", true, V::Allowed, ""},
    {"OutOfWindowsThroughDotDot", "C:\\Windows\\..\\Apps\\numiDesk\\", true, V::Allowed, ""},
    {"InsidePublicDocumentsRefusedOnlyItself", "C:\\users\\Public\\Documents\\numiDesk\\", true, V::Allowed, ""},
    {"WindowsThroughAdminShare", "\\\\localhost\\C$\\Windows\\", false, V::SharedFolder, "C:\\windows"},
    {"RootThroughAdminShare", "\\\\127.0.0.1\\c$\\", false, V::Root, "\\\\127.0.0.1\\c$\\"},
    {"ProductThroughAdminShare", "\\\\srv\\C$\\Apps\\numiDesk\\", true, V::Allowed, ""},
    {"OrdinaryShareNamedLikeAFolder", "\\\\srv\\windows\\x\\", true, V::Allowed, ""},
    {"CommonStartMenu", "c:\\programdata\\microsoft\\windows\\start menu\\", false, V::SharedFolder,
     "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
    {"CommonProgramsWithATrailingDot", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs.\\", false,
     V::SharedFolder, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"CommonStartup", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\STARTUP", false, V::SharedFolder,
     "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {"ShortcutFolderInCommonPrograms", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\numiDesk\\", true,
     V::Allowed, ""},
    {"PersonsLocalLow", "C:\\Users\\Bob\\AppData\\LocalLow\\", false, V::SharedFolder,
     "C:\\users\\bob\\AppData\\LocalLow"},
    {"InsidePersonsLocalLow", "C:\\users\\bob\\AppData\\LocalLow\\numiDesk", true, V::Allowed, ""},
    {"PersonsProgramsThroughDotDot", "C:\\users\\bob\\AppData\\Local\\..\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
     false, V::SharedFolder, "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
};

// The lambda names each test after its row, as in
// Table/SweepGuard.AllowsOnlyAFolderOfItsOwn/ProductFolder, so a failure points to the row and not
// to an index.
INSTANTIATE_TEST_SUITE_P(Table, SweepGuard, ::testing::ValuesIn(kSweepCases),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

// A person's profile as the Windows half lists it: the profile itself and its data places.
std::vector<RefusedPlace> ProfileOfAna() {
  // The profile goes in without a trailing backslash: ProfileDataPlaces adds one before each name,
  // and the resulting text is what the verdict's folder is compared with.
  std::vector<RefusedPlace> places = ProfileDataPlaces("C:\\Users\\ana");
  // ProfileDataPlaces lists only folders beneath the profile, so the profile must be added here
  // for the rows that expect it to be refused.
  places.push_back(RefusedPlace{"C:\\Users\\ana", false});
  // The one place in this list that also refuses what is inside it, as a contrast to the data
  // folders, which refuse only themselves.
  places.push_back(RefusedPlace{"C:\\Users\\ana\\Documents", true});
  return places;
}

class PerUserPlaces : public ::testing::TestWithParam<SweepCase> {};

// Uses the same checks as the first table, but the list comes from ProfileDataPlaces, so a folder
// dropped from that function shows up here as a row that is suddenly allowed or names another
// place.
TEST_P(PerUserPlaces, AllowOnlyAProductsFolderInsideThem) {
  const SweepCase& c = GetParam();
  const SweepVerdict verdict = JudgeSweep(c.directory, ProfileOfAna(), paths::NoLeadBytes);
  EXPECT_EQ(verdict.reason, c.reason);
  EXPECT_EQ(verdict.folder, c.matched);
  EXPECT_EQ(MaySweep(c.directory, ProfileOfAna(), paths::NoLeadBytes), c.maySweep);
}

// "...\Local\Programs\numiDesk\" splits into 7 names and the place "...\Local\Programs" into 6.
// That place refuses only itself, so the counts must be equal and the product's folder is allowed.
// With "\.." at the end the last name is taken off again, 6 names remain, and the same place
// matches. In "ana//AppData" the empty name between the slashes is skipped.
const SweepCase kPerUserCases[] = {
    {"ProductFolder", "C:\\Users\\ana\\AppData\\Local\\Programs\\numiDesk\\", true, V::Allowed, ""},
    {"ProductFolderOtherCase", "c:\\users\\ANA\\appdata\\local\\programs\\NUMIDESK", true, V::Allowed, ""},
    {"ProductFolderOfItsOwn", "C:\\Users\\ana\\AppData\\Local\\numiDesk\\", true, V::Allowed, ""},
    {"ProgramsItself", "C:\\Users\\ana\\AppData\\Local\\Programs\\", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Programs"},
    {"ProgramsTrailingDotsAndSpaces", "C:\\Users\\ana\\AppData\\Local\\Programs. .\\", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Programs"},
    {"ProgramsThroughDotDot", "C:\\Users\\ana\\AppData\\Local\\Programs\\numiDesk\\..", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Programs"},
    {"ProgramsMixedSlashes", "C:\\Users/ana//AppData\\Local/Programs/", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Programs"},
    {"CommonWhereTheCopyLies", "C:\\Users\\ana\\AppData\\Local\\Programs\\Common", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Programs\\Common"},
    {"CommonOtherCase", "C:\\USERS\\ANA\\APPDATA\\LOCAL\\PROGRAMS\\COMMON\\", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Programs\\Common"},
    {"LocalItself", "C:\\Users\\ana\\AppData\\Local", false, V::SharedFolder, "C:\\Users\\ana\\AppData\\Local"},
    {"AppDataItself", "C:\\Users\\ana\\AppData\\", false, V::SharedFolder, "C:\\Users\\ana\\AppData"},
    {"TempItself", "C:\\Users\\ana\\AppData\\Local\\Temp", false, V::SharedFolder,
     "C:\\Users\\ana\\AppData\\Local\\Temp"},
    {"ProfileItself", "C:\\Users\\ana\\", false, V::SharedFolder, "C:\\Users\\ana"},
    {"ProfileThroughDotDot", "C:\\Users\\ana\\AppData\\..\\", false, V::SharedFolder, "C:\\Users\\ana"},
    {"InsideDocuments", "C:\\Users\\ana\\Documents\\numiDesk", false, V::InsideSharedFolder,
     "C:\\Users\\ana\\Documents"},
};

// The prefix Table can be used again because the test suite's name is joined to it:
// Table/PerUserPlaces beside Table/SweepGuard.
INSTANTIATE_TEST_SUITE_P(Table, PerUserPlaces, ::testing::ValuesIn(kPerUserCases),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

// The verdicts are built by hand, so this checks only the wording and which path is quoted where,
// not how a verdict is reached.
TEST(DescribeSweepVerdict, NamesTheDirectoryAndWhatItMatched) {
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::Allowed, ""}, "C:\\Apps\\numiDesk\\"),
            "sweep guard: \"C:\\Apps\\numiDesk\\\" may be swept");
  // An empty directory is tested before the reason is looked at. The same NotFullPath verdict
  // therefore reads differently here than for "numiDesk\" below.
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::NotFullPath, ""}, ""),
            "sweep guard: no installation directory, nothing to sweep");
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::NotFullPath, ""}, "numiDesk\\"),
            "sweep guard: refused \"numiDesk\\\": not a full path");
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::Stream, ""}, "C:\\Apps\\numiDesk::$INDEX_ALLOCATION"),
            "sweep guard: refused \"C:\\Apps\\numiDesk::$INDEX_ALLOCATION\": a name with \":\" names a stream, which "
            "Windows opens as the folder");
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::Root, "C:\\"}, "C:\\"),
            "sweep guard: refused \"C:\\\": the root \"C:\\\"");
  // The two spellings differ on purpose: the directory is quoted as it was passed in, the shared
  // folder as the verdict carries it.
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::SharedFolder, "C:\\WINDOWS"}, "c:\\windows\\"),
            "sweep guard: refused \"c:\\windows\\\": the shared folder \"C:\\WINDOWS\"");
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::InsideSharedFolder, "C:\\WINDOWS"}, "c:\\windows\\x\\"),
            "sweep guard: refused \"c:\\windows\\x\\\": inside the shared folder \"C:\\WINDOWS\"");
}

TEST(GuardNames, ResolvesAsWindowsDoes) {
  using Names = std::vector<std::string>;
  // The backslash at the end leaves an empty last name, which is skipped and does not count as a
  // fourth.
  EXPECT_EQ(GuardNames("c:\\Windows\\system32\\", paths::NoLeadBytes), (Names{"C:", "WINDOWS", "SYSTEM32"}));
  // "a. " loses its dot and space, "." adds nothing, and ".." takes "b" off again, so A and C
  // remain behind the drive.
  EXPECT_EQ(GuardNames("C:\\a. \\.\\b\\..\\c", paths::NoLeadBytes), (Names{"C:", "A", "C"}));
  // With only the root left, ".." has nothing to take off and is ignored, however often it comes.
  EXPECT_EQ(GuardNames("C:\\..\\..\\a", paths::NoLeadBytes), (Names{"C:", "A"}));
  // Server and share together are a single piece, the root, so ".." cannot climb from one share to
  // another.
  EXPECT_EQ(GuardNames("\\\\srv\\Share\\..\\a", paths::NoLeadBytes), (Names{"\\\\SRV\\SHARE", "A"}));
  // ".. ." is not exactly "..", so it does not go up. It is a name with nothing left once its dots
  // and spaces are dropped, and that makes the whole result empty, not just the one name.
  EXPECT_EQ(GuardNames("C:\\a\\.. .\\", paths::NoLeadBytes), Names{});
  EXPECT_EQ(GuardNames("a\\b", paths::NoLeadBytes), Names{});
  // The form has no backslash at its end, although the path has one.
  EXPECT_EQ(GuardForm("C:\\a\\\\b/c\\", paths::NoLeadBytes), "C:\\A\\B\\C");
  // A root alone does get its backslash: "C:" by itself would be no full path.
  EXPECT_EQ(GuardForm("c:\\a\\..", paths::NoLeadBytes), "C:\\");
}

TEST(GuardNames, NeverSplitsOrTrimsADoubleByteCharacter) {
  using Names = std::vector<std::string>;
  // In code page 932, 0x95 0x5C is one character: its trail byte is no separator.
  EXPECT_EQ(GuardNames("C:\\\x95\x5C\\a", test_cp::Cp932LeadByte), (Names{"C:", "\x95\x5C", "A"}));
  // The same bytes without a lead-byte test: 0x5C is now a backslash, so the name ends after 0x95
  // and an empty name follows, which is skipped. The lead-byte test must therefore fit the code
  // page the path is written in.
  EXPECT_EQ(GuardNames("C:\\\x95\x5C\\a", paths::NoLeadBytes), (Names{"C:", "\x95", "A"}));
  // Nor a letter to fold: 0x83 0x61 stays as it is.
  EXPECT_EQ(GuardNames("C:\\\x83\x61" "a", test_cp::Cp932LeadByte), (Names{"C:", "\x83\x61" "A"}));
  // A place whose name ends in such a character refuses what is inside it, and no more.
  const std::vector<RefusedPlace> places = {{"C:\\\x95\x5C", true}};
  // The directory has three names, and its first two equal the place's, so it lies inside.
  EXPECT_EQ(JudgeSweep("C:\\\x95\x5C\\a\\", places, test_cp::Cp932LeadByte).reason, V::InsideSharedFolder);
  // Here the character and "a" form one name of three bytes against the place's two, so the names
  // differ. The literal is cut before the "a" because that is a hexadecimal digit and would
  // otherwise be read as part of the escape \x5C.
  EXPECT_EQ(JudgeSweep("C:\\\x95\x5C" "a\\", places, test_cp::Cp932LeadByte).reason, V::Allowed);
}

// No lead-byte test is needed for UTF-8: every byte of a character beyond ASCII is 0x80 or higher,
// so none can look like a separator, a dot, a space, ":" or a letter to fold.
TEST(GuardNames, TakesUtf8CharactersWhole) {
  using Names = std::vector<std::string>;
  const std::string greek = "\xCE\xA0\xCF\x81\xCE\xBF";  // Προ
  const std::string japanese = "\xE6\x95\xB0\xE5\xAD\x97";  // 数字
  // Dots and blanks at a name's end go, as Windows drops them; no byte of a character goes with them.
  EXPECT_EQ(GuardNames("C:\\" + greek + ". \\" + japanese + "..\\", paths::NoLeadBytes),
            (Names{"C:", greek, japanese}));
  // ".." takes off the whole name before it, all six bytes, and not just its last character.
  EXPECT_EQ(GuardNames("C:\\" + japanese + "\\..\\" + greek, paths::NoLeadBytes), (Names{"C:", greek}));
  // A place named in UTF-8 refuses what is inside it, and no more.
  const std::vector<RefusedPlace> places = {{"C:\\" + japanese, true}};
  EXPECT_EQ(JudgeSweep("C:\\" + japanese + "\\a\\", places, paths::NoLeadBytes).reason, V::InsideSharedFolder);
  // Both strings run together into one name of twelve bytes. It only begins with the place's six
  // bytes, and names are compared whole.
  EXPECT_EQ(JudgeSweep("C:\\" + japanese + greek + "\\", places, paths::NoLeadBytes).reason, V::Allowed);
  // The space and the dot are dropped before the comparison, so this spelling of the place still
  // covers the folder inside it.
  EXPECT_EQ(JudgeSweep("C:\\" + japanese + " .\\x\\", places, paths::NoLeadBytes).reason, V::InsideSharedFolder);
}

TEST(GuardDepth, CountsTheNamesOfTheDeepestSpelling) {
  // The root counts as one name, so 0 is left to mean a path that cannot be split.
  EXPECT_EQ(GuardDepth("C:\\", paths::NoLeadBytes), 1u);
  EXPECT_EQ(GuardDepth("C:\\Program Files\\numiDesk\\", paths::NoLeadBytes), 3u);
  // The depth is counted after "." and ".." are resolved: "a" is gone, which leaves the drive, "b"
  // and "c".
  EXPECT_EQ(GuardDepth("C:\\a\\..\\b\\.\\c", paths::NoLeadBytes), 3u);
  EXPECT_EQ(GuardDepth("\\\\srv\\share\\Apps", paths::NoLeadBytes), 2u);
  EXPECT_EQ(GuardDepth("\\\\srv\\D$", paths::NoLeadBytes), 1u);
  // Counted as a share path and as "D:\Apps\x". Both have three names here.
  EXPECT_EQ(GuardDepth("\\\\srv\\D$\\Apps\\x", paths::NoLeadBytes), 3u);
  EXPECT_EQ(GuardDepth("relative\\path", paths::NoLeadBytes), 0u);
}

TEST(GuardPlaces, SplitsEachPlaceAsTheGuardComparesIt) {
  using Names = std::vector<std::string>;
  const std::vector<RefusedPlace> places = {
      {"c:\\Windows\\", true}, {"\\\\srv\\D$\\Apps\\x", false}, {"relative\\path", true}};
  const std::vector<GuardedPlace> guarded = GuardPlaces(places, paths::NoLeadBytes);
  // Stops the test when the count is wrong, because the lines below index the list without a check
  // of their own.
  ASSERT_EQ(guarded.size(), 3u);
  // The folder keeps its spelling beside the upper-cased names, since it is this text that a
  // verdict hands on to the trace.
  EXPECT_EQ(guarded[0].place.folder, "c:\\Windows\\");
  EXPECT_TRUE(guarded[0].place.below);
  EXPECT_EQ(guarded[0].names, (Names{"C:", "WINDOWS"}));
  EXPECT_EQ(guarded[0].depth, 2u);
  // A share's root is one name.
  EXPECT_FALSE(guarded[1].place.below);
  EXPECT_EQ(guarded[1].names, (Names{"\\\\SRV\\D$", "APPS", "X"}));
  EXPECT_EQ(guarded[1].depth, 3u);
  // No full path: no names, and so it never decides a verdict.
  EXPECT_EQ(guarded[2].names, Names{});
  EXPECT_EQ(guarded[2].depth, 0u);
  EXPECT_EQ(JudgeSweep("C:\\windows\\numiDesk", guarded, paths::NoLeadBytes).reason, V::InsideSharedFolder);
  // The relative place has 0 names, which is not more than the 0 the search starts with, so it is
  // passed over. Were an empty list compared, it would be the beginning of every directory and
  // refuse them all.
  EXPECT_EQ(JudgeSweep("C:\\relative\\path", guarded, paths::NoLeadBytes).reason, V::Allowed);
}

TEST(DrivePathOfAdminShare, MapsOnlyDriveLetterShares) {
  // The letter is taken from just before the "$", and the rest of the path is appended with its
  // letter case unchanged.
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\D$\\Apps"), "D:\\Apps");
  // With nothing behind the share a backslash is added, because "d:" alone would not be a full
  // path. The letter stays lower-case; folding is left to the comparison.
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\d$"), "d:\\");
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\share\\Apps"), "\\\\srv\\share\\Apps");
  // Only a share name of exactly one letter and "$" stands for a drive; "AB$" has three
  // characters.
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\AB$\\Apps"), "\\\\srv\\AB$\\Apps");
  EXPECT_EQ(DrivePathOfAdminShare("C:\\Apps"), "C:\\Apps");
}

// Every share of this machine is refused: its folder is here under its own path, which the guard
// judges; under the share's name it would be another folder to the guard.
struct ShareCase {
  const char* name;
  const char* path;
  V::Reason reason;
  // The share's root cut out of `path`, in the letter case of the path and not of the machine's
  // name; empty when the path is allowed.
  const char* share;
};

class ShareOfThisMachine : public ::testing::TestWithParam<ShareCase> {};

// Runs JudgeShare alone, without any refused places: the server's name decides, not the folder
// behind the share.
TEST_P(ShareOfThisMachine, IsRefusedWhateverItShares) {
  // Each name is matched by at least one row below. The second is in lower case and the row for it
  // in mixed case, so both sides must be folded before they are compared.
  const std::vector<std::string> names = {"MYPC", "mypc.corp.example", "localhost", "127.0.0.1"};
  const SweepVerdict verdict = JudgeShare(GetParam().path, names, paths::NoLeadBytes);
  EXPECT_EQ(verdict.reason, GetParam().reason);
  EXPECT_EQ(verdict.folder, GetParam().share);
  // The clean-up asks for the machine's names only for a share path: no other is ever refused here.
  if (!paths::IsSharePath(GetParam().path)) {
    EXPECT_EQ(verdict.reason, V::Allowed);
  }
}

// The server's name is compared as a whole: "\\mypc\Docs" becomes MYPC and matches, while MYPC2
// does not, although it begins the same way. The "C$" row is refused like any other share, without
// being mapped to its drive first.
const ShareCase kShareCases[] = {
    {"ByNetBiosName", "\\\\MYPC\\docs\\numiDesk\\", V::ShareOfThisMachine, "\\\\MYPC\\docs"},
    {"ByNameInOtherCase", "\\\\mypc\\Docs\\numiDesk", V::ShareOfThisMachine, "\\\\mypc\\Docs"},
    {"ByDnsName", "\\\\MyPC.Corp.Example\\apps\\numiDesk", V::ShareOfThisMachine, "\\\\MyPC.Corp.Example\\apps"},
    {"Localhost", "\\\\localhost\\C$\\Apps\\numiDesk", V::ShareOfThisMachine, "\\\\localhost\\C$"},
    {"LoopbackAddress", "\\\\127.0.0.1\\users\\bob", V::ShareOfThisMachine, "\\\\127.0.0.1\\users"},
    {"ShareRoot", "\\\\MYPC\\docs", V::ShareOfThisMachine, "\\\\MYPC\\docs"},
    {"AnotherMachine", "\\\\files\\home\\numiDesk", V::Allowed, ""},
    {"AnotherMachineWithALongerName", "\\\\MYPC2\\docs\\numiDesk", V::Allowed, ""},
    {"DrivePath", "C:\\Apps\\numiDesk", V::Allowed, ""},
    {"DevicePath", "\\\\?\\UNC\\MYPC\\docs\\numiDesk", V::Allowed, ""},  // no full path: JudgeSweep refuses it
};

INSTANTIATE_TEST_SUITE_P(Table, ShareOfThisMachine, ::testing::ValuesIn(kShareCases),
                         [](const ::testing::TestParamInfo<ShareCase>& info) { return info.param.name; });

// Stands apart from the other trace lines because this verdict comes from JudgeShare; JudgeSweep
// does not return it.
TEST(DescribeShareOfThisMachine, NamesTheShare) {
  EXPECT_EQ(DescribeSweepVerdict(SweepVerdict{V::ShareOfThisMachine, "\\\\MYPC\\docs"}, "\\\\MYPC\\docs\\numiDesk\\"),
            "sweep guard: refused \"\\\\MYPC\\docs\\numiDesk\\\": on the share \"\\\\MYPC\\docs\" of this machine, whose "
            "folder is here under its own path");
}

}  // namespace

// One opened directory: what was judged, where it led, and the verdict and trace line expected.
struct FinalPathCase {
  const char* name;
  // When true, the verdict is Link whatever `finalPath` holds, even if it equals `directory`.
  bool isLink;
  const char* directory;  // as judged
  const char* finalPath;  // the folder it opened as
  FinalPathVerdict::Reason reason;
  const char* line;  // the trace line, for the directory as written "W\"
};

class FinalPath : public ::testing::TestWithParam<FinalPathCase> {};

TEST_P(FinalPath, AllowsOnlyTheFolderThatWasJudged) {
  const FinalPathCase& c = GetParam();
  // The checks run in a fixed order: a link first, then the guard on the final path, then whether
  // it is the folder that was judged. A final path that is both refused and a different folder is
  // therefore reported as Refused, with the place that refused it.
  const FinalPathVerdict verdict = JudgeFinalPath(c.isLink, c.directory, c.finalPath, kShared, paths::NoLeadBytes);
  EXPECT_EQ(verdict.reason, c.reason);
  // "W\" stands in for the directory as written, which shows that the trace quotes this text and
  // not the path that was judged.
  EXPECT_EQ(DescribeFinalPathVerdict(verdict, "W\\", c.finalPath), c.line);
}

// "C:\victim\numiDesk" passes the guard and fails only because it is not the folder that was
// judged. "C:\WINDOWS\TEMP\NUMIDESK" is put down to "C:\windows", since the nearer Temp refuses
// only itself.
const FinalPathCase kFinalPathCases[] = {
    {"SameFolder", false, "C:\\APPS\\NUMIDESK\\", "C:\\APPS\\NUMIDESK", FinalPathVerdict::Allowed,
     "sweep guard: \"W\\\" may be swept"},
    {"SameFolderOtherCase", false, "C:\\Apps\\numiDesk", "c:\\apps\\NUMIDESK\\", FinalPathVerdict::Allowed,
     "sweep guard: \"W\\\" may be swept"},
    {"ALinkItself", true, "C:\\Apps\\numiDesk", "C:\\Apps\\numiDesk", FinalPathVerdict::Link,
     "sweep guard: refused \"W\\\": a link to \"C:\\Apps\\numiDesk\""},
    {"ALinkToElsewhere", true, "C:\\Apps\\numiDesk", "C:\\victim", FinalPathVerdict::Link,
     "sweep guard: refused \"W\\\": a link to \"C:\\victim\""},
    {"LeadsToAnotherFolder", false, "C:\\Apps\\numiDesk", "C:\\victim\\numiDesk", FinalPathVerdict::OtherFolder,
     "sweep guard: refused \"W\\\": it leads to \"C:\\victim\\numiDesk\", another folder"},
    {"LeadsToASharedFolder", false, "C:\\Apps\\numiDesk", "C:\\WINDOWS", FinalPathVerdict::Refused,
     "sweep guard: refused \"W\\\": it leads to \"C:\\WINDOWS\", the shared folder \"C:\\windows\""},
    {"LeadsInsideTheWindowsDirectory", false, "C:\\Apps\\numiDesk", "C:\\WINDOWS\\TEMP\\NUMIDESK",
     FinalPathVerdict::Refused,
     "sweep guard: refused \"W\\\": it leads to \"C:\\WINDOWS\\TEMP\\NUMIDESK\", inside the shared folder \"C:\\windows\""},
    {"LeadsToARoot", false, "C:\\Apps\\numiDesk", "D:\\", FinalPathVerdict::Refused,
     "sweep guard: refused \"W\\\": it leads to \"D:\\\", the root \"D:\\\""},
    {"LeadsToNoFullPath", false, "C:\\Apps\\numiDesk", "\\\\?\\Volume{x}\\Apps", FinalPathVerdict::Refused,
     "sweep guard: refused \"W\\\": it leads to \"\\\\?\\Volume{x}\\Apps\", not a full path"},
};

INSTANTIATE_TEST_SUITE_P(Table, FinalPath, ::testing::ValuesIn(kFinalPathCases),
                         [](const ::testing::TestParamInfo<FinalPathCase>& info) { return info.param.name; });

namespace {

// Which refused places the Windows half opens, given where the installation directory lies: every
// one, but a place on the network where the directory is on a local drive.
struct OpensCase {
  const char* name;
  const char* directory;
  const char* place;
  // False only when the directory lies on a local drive and the place on the network; if either
  // location is unknown, the place is opened.
  bool opens;
};

// C: fixed, E: removable, M: a RAM disk, H: a network drive, R: a CD; any other letter not asked.
DriveLocations TestDrives() {
  // Every letter starts as Unknown, so a drive that is not set below, such as Q:, counts as one
  // nobody asked about.
  DriveLocations drives;
  // The array is indexed by the upper-case letter, 'C' - 'A' being 2. LocationOf folds the letter
  // first, so "c:\" reads the same entry.
  drives.letters['C' - 'A'] = FolderLocation::Local;
  drives.letters['E' - 'A'] = FolderLocation::Local;
  drives.letters['M' - 'A'] = FolderLocation::Local;
  drives.letters['H' - 'A'] = FolderLocation::Network;
  drives.letters['R' - 'A'] = FolderLocation::Unknown;
  return drives;
}

class OpensPlaces : public ::testing::TestWithParam<OpensCase> {};

TEST_P(OpensPlaces, AllButANetworkPlaceForALocalDirectory) {
  const OpensCase& c = GetParam();
  EXPECT_EQ(OpensPlace(c.directory, c.place, TestDrives()), c.opens);
}

// For "m:\numiDesk\" and "H:\Documents" the letters give Local and Network, so the place is not
// opened. "\\srv\C$\..." counts as Network, because a share path is not mapped to its drive here,
// and so the place is opened. "C:numiDesk\" has no backslash after the colon, which gives no drive
// letter and the location Unknown.
const OpensCase kOpensCases[] = {
    {"LocalPlace", "C:\\Program Files\\numiDesk\\", "C:\\Users\\bob\\Documents", true},
    {"PlaceOnAnotherLocalDrive", "C:\\Program Files\\numiDesk\\", "E:\\Music", true},
    {"PlaceOnARamDisk", "C:\\Program Files\\numiDesk\\", "M:\\Temp", true},
    {"PlaceOnAShare", "C:\\Program Files\\numiDesk\\", "\\\\files\\home\\bob\\Documents", false},
    {"PlaceOnANetworkDrive", "C:\\Program Files\\numiDesk\\", "H:\\Documents", false},
    {"PlaceOnANetworkDriveInLowerCase", "c:\\Apps\\numiDesk", "h:\\documents", false},
    {"DirectoryOnARemovableDrive", "E:\\numiDesk\\", "\\\\files\\home\\bob\\Documents", false},
    {"DirectoryOnARamDisk", "m:\\numiDesk\\", "H:\\Documents", false},
    {"PlaceOnACd", "C:\\Program Files\\numiDesk\\", "R:\\Setups", true},
    {"PlaceOnADriveNotKnown", "C:\\Program Files\\numiDesk\\", "Q:\\Documents", true},
    {"PlaceAsADevicePath", "C:\\Program Files\\numiDesk\\", "\\\\?\\UNC\\files\\home", true},
    {"PlaceRelative", "C:\\Program Files\\numiDesk\\", "Documents", true},
    // Where the directory is not on a local drive, every place is opened.
    {"DirectoryOnAShare", "\\\\srv\\apps\\numiDesk\\", "\\\\files\\home\\bob\\Documents", true},
    {"DirectoryOnANetworkDrive", "H:\\Apps\\numiDesk\\", "H:\\Documents", true},
    {"DirectoryThroughAnAdminShare", "\\\\srv\\C$\\Apps\\numiDesk\\", "\\\\files\\home", true},
    {"DirectoryOnACd", "R:\\numiDesk\\", "\\\\files\\home", true},
    {"DirectoryOnADriveNotKnown", "Q:\\numiDesk\\", "H:\\Documents", true},
    {"DirectoryAsADevicePath", "\\\\?\\C:\\Apps\\numiDesk\\", "\\\\files\\home", true},
    {"DirectoryDriveRelative", "C:numiDesk\\", "\\\\files\\home", true},
};

INSTANTIATE_TEST_SUITE_P(Table, OpensPlaces, ::testing::ValuesIn(kOpensCases),
                         [](const ::testing::TestParamInfo<OpensCase>& info) { return info.param.name; });

// Covers the paths without a location too, since OpensPlace relies on Unknown being neither Local
// nor Network.
TEST(LocationOf, TakesTheDriveOfADrivePathAndTheNetworkForAShare) {
  const DriveLocations drives = TestDrives();
  EXPECT_EQ(LocationOf("C:\\Apps", drives), FolderLocation::Local);
  EXPECT_EQ(LocationOf("h:\\Apps", drives), FolderLocation::Network);
  EXPECT_EQ(LocationOf("\\\\srv\\share", drives), FolderLocation::Network);
  // A server without a share is no share path, and it has no drive letter either, so nothing is
  // known of where it lies.
  EXPECT_EQ(LocationOf("\\\\srv\\", drives), FolderLocation::Unknown);
  // A drive letter counts only with its backslash: "C:" is shorter than the three characters that
  // are looked at.
  EXPECT_EQ(LocationOf("C:", drives), FolderLocation::Unknown);
  EXPECT_EQ(LocationOf("", drives), FolderLocation::Unknown);
  EXPECT_EQ(DriveLetterOf("e:\\x"), 'E');
  // The character must be a letter, or the index made from it would fall outside the 26 entries.
  EXPECT_EQ(DriveLetterOf("1:\\x"), 0);
  EXPECT_EQ(DriveLetterOf("\\\\srv\\C$\\x"), 0);
}

}  // namespace
