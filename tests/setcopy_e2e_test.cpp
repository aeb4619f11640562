// Setcopy under Wine, in real directories: the program itself started with a command line, and
// its copy run called in-process where the progress lines are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "copy_run.h"
#include "e2e_support.h"

namespace {

using e2e::ListFiles;
using e2e::Names;


DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Writes `content` to `path` and gives it `attributes` (0: leave them as they are).
void MakeFile(const std::string& path, const std::string& content, DWORD attributes = 0) {
  e2e::WriteText(path, content);
  if (attributes == 0) return;
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
  ASSERT_EQ(Attributes(path) & attributes, attributes) << "attributes did not stick on " << path;
}

// Puts the real Setcopy.exe into `directory` and returns its path there.
std::string PlaceSetcopy(const e2e::ScratchDir& directory) {
  const std::string program = directory / "Setcopy.exe";
  EXPECT_TRUE(CopyFileA(e2e::DistProgram("Setcopy.exe").c_str(), program.c_str(), FALSE))
      << "cannot place Setcopy.exe in " << directory.path();
  return program;
}

// Starts `program` with exactly `commandLine` in `currentDirectory`; its exit code.
DWORD RunSetcopy(const std::string& program, const std::string& commandLine,
                 const std::string& currentDirectory) {
  e2e::Child child = e2e::Start(program, commandLine, currentDirectory);
  const DWORD code = e2e::WaitExit(child, 30000);
  if (code == STILL_ACTIVE) e2e::Kill(child);
  return code;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// The mask comes from the target path; what matches it is copied, nothing else.

const Names kMaskSourceFiles = {"a.sce", "b.sce", "c.txt", "d.tar.gz", "e.gz", "f"};
const Names kEverything = {"Setcopy.exe", "a.sce", "b.sce", "c.txt", "d.tar.gz", "e.gz", "f"};

struct MaskCase {
  const char* name;
  const char* subdirectory;  // created in the target directory first; "" for none
  const char* argument;      // behind the target directory
  const char* copiedInto;    // where the copies must land, behind the target directory
  Names copied;
};

class SetcopyMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(SetcopyMask, CopiesExactlyTheMatchingFiles) {
  const MaskCase& c = GetParam();
  e2e::ScratchDir source("setcopy-mask-src");
  e2e::ScratchDir target("setcopy-mask-dst");
  const std::string program = PlaceSetcopy(source);
  for (const std::string& name : kMaskSourceFiles) MakeFile(source / name, name + " content");
  if (*c.subdirectory != '\0') {
    ASSERT_TRUE(CreateDirectoryA((target / c.subdirectory).c_str(), nullptr));
  }

  EXPECT_EQ(RunSetcopy(program, "Setcopy.exe \"" + (target / c.argument) + "\"", target.path()),
            0u);

  const std::string into = target / c.copiedInto;
  EXPECT_EQ(ListFiles(into), c.copied);
  for (const std::string& name : c.copied) {
    EXPECT_EQ(e2e::ReadText(into + name), e2e::ReadText(source / name)) << name;
  }
  EXPECT_EQ(ListFiles(source.path()), kEverything) << "the source directory must stay as it was";
}

const MaskCase kMaskCases[] = {
    {"ExtensionOfTheTargetName", "", "new.sce", "", {"a.sce", "b.sce"}},
    {"DoubleExtensionContributesItsLastPart", "", "pkg.tar.gz", "", {"d.tar.gz", "e.gz"}},
    {"OwnFileWhenItsExtensionMatches", "", "other.exe", "", {"Setcopy.exe"}},
    {"NothingMatches", "", "x.zqx", "", {}},
    {"TrailingBackslashCopiesEverything", "", "", "", kEverything},
    {"NoExtensionCopiesEverything", "", "name", "", kEverything},
    {"DotOnlyInDirectoryNameCopiesEverything", "v1.sce", "v1.sce\\name", "v1.sce\\", kEverything},
};

INSTANTIATE_TEST_SUITE_P(Targets, SetcopyMask, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// Hidden, system and directory entries are passed over even when they match; read-only and
// archive files are copied, and both the source and the copy end up with normal attributes.

TEST(Setcopy, CopiesPlainReadOnlyAndArchiveFilesButSkipsHiddenSystemAndDirectories) {
  e2e::ScratchDir source("setcopy-eligible-src");
  e2e::ScratchDir target("setcopy-eligible-dst");
  const std::string program = PlaceSetcopy(source);
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "plain.elg", "plain"));
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "readonly.elg", "readonly", FILE_ATTRIBUTE_READONLY));
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "archive.elg", "archive", FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "hidden.elg", "hidden", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "system.elg", "system", FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(CreateDirectoryA((source / "sub.elg").c_str(), nullptr));
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "sub.elg\\inner.elg", "inner"));

  EXPECT_EQ(RunSetcopy(program, "Setcopy.exe " + target / "x.elg", target.path()), 0u);

  EXPECT_EQ(ListFiles(target.path()), (Names{"archive.elg", "plain.elg", "readonly.elg"}));
  EXPECT_EQ(e2e::ReadText(target / "readonly.elg"), "readonly");
  EXPECT_FALSE(e2e::DirectoryExists(target / "sub.elg"));
  EXPECT_EQ(Attributes(target / "readonly.elg") & FILE_ATTRIBUTE_READONLY, 0u)
      << "the copy's attributes must be reset";
  EXPECT_EQ(Attributes(source / "readonly.elg") & FILE_ATTRIBUTE_READONLY, 0u)
      << "the source's attributes must be reset";
  EXPECT_NE(Attributes(source / "hidden.elg") & FILE_ATTRIBUTE_HIDDEN, 0u)
      << "a skipped entry must not be touched";
}

TEST(Setcopy, OverwritesAnExistingTargetAndLeavesOtherFilesAlone) {
  e2e::ScratchDir source("setcopy-overwrite-src");
  e2e::ScratchDir target("setcopy-overwrite-dst");
  const std::string program = PlaceSetcopy(source);
  MakeFile(source / "a.ovw", "new");
  MakeFile(target / "a.ovw", "old contents, longer than the new ones");
  MakeFile(target / "keep.ovw", "keep");

  EXPECT_EQ(RunSetcopy(program, "Setcopy.exe " + target / "x.ovw", target.path()), 0u);

  EXPECT_EQ(e2e::ReadText(target / "a.ovw"), "new");
  EXPECT_EQ(e2e::ReadText(target / "keep.ovw"), "keep");
}

// ---------------------------------------------------------------------------------------------
// A drive-relative target (C:name.ext) copies into the root of that drive, not into the current
// directory of the drive.

TEST(Setcopy, DriveRelativeTargetCopiesIntoTheDriveRoot) {
  const std::string inRoot = "C:\\setcopy-drive-relative.sd7";
  struct RemoveAfterwards {
    std::string path;
    ~RemoveAfterwards() {
      (void)SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      (void)DeleteFileA(path.c_str());
    }
  } cleanup{inRoot};
  (void)DeleteFileA(inRoot.c_str());
  e2e::ScratchDir source("setcopy-drive-src");
  e2e::ScratchDir current("setcopy-drive-cwd");
  const std::string program = PlaceSetcopy(source);
  MakeFile(source / "setcopy-drive-relative.sd7", "to the root");

  EXPECT_EQ(RunSetcopy(program, "Setcopy.exe C:x.sd7", current.path()), 0u);

  EXPECT_EQ(e2e::ReadText(inRoot), "to the root");
  EXPECT_EQ(ListFiles(current.path()), Names{}) << "nothing may land in the current directory";
}

// ---------------------------------------------------------------------------------------------
// Without an argument nothing at all happens: no copy into the current directory (where a bare
// target would put them), and no attribute reset on the source files.

struct NoArgumentCase {
  const char* name;
  const char* line;
};

class SetcopyWithoutArgument : public ::testing::TestWithParam<NoArgumentCase> {};

TEST_P(SetcopyWithoutArgument, DoesNothing) {
  e2e::ScratchDir source("setcopy-none-src");
  e2e::ScratchDir current("setcopy-none-cwd");
  const std::string program = PlaceSetcopy(source);
  ASSERT_NO_FATAL_FAILURE(MakeFile(source / "a.noa", "a", FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(RunSetcopy(program, GetParam().line, current.path()), 0u);

  EXPECT_EQ(ListFiles(current.path()), Names{});
  EXPECT_NE(Attributes(source / "a.noa") & FILE_ATTRIBUTE_READONLY, 0u);
}

const NoArgumentCase kNoArgumentCases[] = {
    {"ProgramOnly", "Setcopy.exe"},
    {"EmptyQuotePair", "Setcopy.exe \"\""},
    {"BlanksAndTabs", "Setcopy.exe  \t "},
};

INSTANTIATE_TEST_SUITE_P(Lines, SetcopyWithoutArgument, ::testing::ValuesIn(kNoArgumentCases),
                         [](const ::testing::TestParamInfo<NoArgumentCase>& info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// How the command line becomes argument 1. <T> stands for the target directory, which holds a
// subdirectory "two words".

struct CommandLineCase {
  const char* name;
  std::string line;
  Names copiedIntoTarget;
  Names copiedIntoTwoWords;
};

class SetcopyCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(SetcopyCommandLine, TakesTheFirstArgumentWhole) {
  const CommandLineCase& c = GetParam();
  e2e::ScratchDir source("setcopy-line-src");
  e2e::ScratchDir target("setcopy-line-dst");
  const std::string program = PlaceSetcopy(source);
  MakeFile(source / "a.bla", "a");
  MakeFile(source / "b.txt", "b");
  ASSERT_TRUE(CreateDirectoryA((target / "two words").c_str(), nullptr));

  EXPECT_EQ(RunSetcopy(program, ReplaceAll(c.line, "<T>", target.path()), target.path()), 0u);

  EXPECT_EQ(ListFiles(target.path()), c.copiedIntoTarget);
  EXPECT_EQ(ListFiles(target / "two words\\"), c.copiedIntoTwoWords);
}

const CommandLineCase kCommandLineCases[] = {
    {"QuotedPathWithBlank", "Setcopy.exe \"<T>two words\\x.bla\"", {}, {"a.bla"}},
    // Unquoted, argument 1 is "<T>two": its directory is <T>, and it has no extension.
    {"UnquotedPathIsCutAtTheBlank",
     "Setcopy.exe <T>two words\\x.bla",
     {"Setcopy.exe", "a.bla", "b.txt"},
     {}},
    {"QuotedAndUnquotedStretchesJoin", "Setcopy.exe \"<T>two \"words\\x.bla", {}, {"a.bla"}},
    {"SecondArgumentMakesNoDifference",
     "Setcopy.exe \"<T>x.bla\" \"<T>two words\\y.txt\" third",
     {"a.bla"},
     {}},
    // Beyond 4,096 characters the argument is still taken whole: cut off, it would have no
    // extension and everything would be copied.
    {"LongFileNameIsNotCut", "Setcopy.exe \"<T>" + std::string(5000, 'n') + ".bla\"", {"a.bla"},
     {}},
    // A directory that long cannot be written to; nothing lands in a cut-off place.
    {"LongDirectoryIsNotCut", "Setcopy.exe \"<T>" + std::string(5000, 'd') + "\\x.bla\"", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Forms, SetcopyCommandLine, ::testing::ValuesIn(kCommandLineCases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// The copy run in-process, with a sink that keeps the progress lines. <S> and <T> stand for the
// source and target directories.

struct SourceFile {
  const char* name;
  DWORD attributes;  // 0: as created
};

struct LinesCase {
  const char* name;
  const char* ownPath;
  std::vector<SourceFile> sourceFiles;
  std::vector<std::string> arguments;
  std::vector<std::string> lines;
};

class SetcopyProgress : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SetcopyProgress, LinesOfOneRun) {
  const LinesCase& c = GetParam();
  e2e::ScratchDir source("setcopy-lines-src");
  e2e::ScratchDir target("setcopy-lines-dst");
  for (const SourceFile& file : c.sourceFiles) {
    ASSERT_NO_FATAL_FAILURE(MakeFile(source / file.name, file.name, file.attributes));
  }
  ASSERT_TRUE(CreateDirectoryA((source / "sub.prg").c_str(), nullptr));
  const auto expand = [&](const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "<S>", source.path()), "<T>", target.path());
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(expand(argument));
  std::vector<std::string> expected;
  for (const std::string& line : c.lines) expected.push_back(expand(line));

  std::vector<std::string> lines;
  setcopy::RunCopy(expand(c.ownPath), arguments,
                   [&](const std::string& line) { lines.push_back(line); });

  EXPECT_EQ(lines, expected);
}

const LinesCase kLinesCases[] = {
    {"OneEligibleFile",
     "<S>Setcopy.exe",
     {{"a.prg", 0}, {"h.prg", FILE_ATTRIBUTE_HIDDEN}, {"s.prg", FILE_ATTRIBUTE_SYSTEM}},
     {"<T>x.prg", "ignored.prg"},
     {"", "Start copy", "Params: <S>Setcopy.exe <T>x.prg", "Start search: <S>*.prg",
      "Copying <S>a.prg <T>a.prg", "Passed", "StopCopy"}},
    {"NothingEligible",
     "<S>Setcopy.exe",
     {{"h.prg", FILE_ATTRIBUTE_HIDDEN}},
     {"<T>x.prg"},
     {"", "Start copy", "Params: <S>Setcopy.exe <T>x.prg", "Start search: <S>*.prg", "StopCopy"}},
    {"NoArgument", "<S>Setcopy.exe", {{"a.prg", 0}}, {}, {}},
    // A program in a root directory searches there with a single separator.
    {"ProgramInARootDirectory",
     "C:\\Setcopy.exe",
     {},
     {"<T>x.zq9"},
     {"", "Start copy", "Params: C:\\Setcopy.exe <T>x.zq9", "Start search: C:\\*.zq9",
      "StopCopy"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, SetcopyProgress, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& info) {
                           return info.param.name;
                         });

// A target that refuses the copy gives "Failed" with the error that says why: its old contents
// stay, and only afterwards are its attributes reset, so that it is writable for the next run.

enum class Refusal {
  ReadOnly,             // refused by the file system for its read-only attribute
  ReadOnlyAndInUse,     // also held open elsewhere without write sharing
};

struct RefusalCase {
  const char* name;
  Refusal refusal;
  const char* failedLine;  // as the run logs the refusal, with its error
};

class SetcopyRefusedTarget : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SetcopyRefusedTarget, FailsAndIsMadeWritableAfterwards) {
  e2e::ScratchDir source("setcopy-refused-src");
  e2e::ScratchDir target("setcopy-refused-dst");
  ASSERT_TRUE(e2e::ReadOnlyIsEnforced(target.path()));
  MakeFile(source / "a.rot", "new");
  ASSERT_NO_FATAL_FAILURE(MakeFile(target / "a.rot", "old", FILE_ATTRIBUTE_READONLY));
  win::UniqueObject inUse;
  if (GetParam().refusal == Refusal::ReadOnlyAndInUse) {
    const HANDLE handle = CreateFileA((target / "a.rot").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    inUse.reset(handle);
  }

  std::vector<std::string> lines;
  setcopy::RunCopy(source / "Setcopy.exe", {target / "x.rot"},
                   [&](const std::string& line) { lines.push_back(line); });

  const std::vector<std::string> expected = {
      "",
      "Start copy",
      "Params: " + (source / "Setcopy.exe") + " " + (target / "x.rot"),
      "Start search: " + (source / "*.rot"),
      "Copying " + (source / "a.rot") + " " + (target / "a.rot"),
      GetParam().failedLine,
      "StopCopy"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Attributes(target / "a.rot") & FILE_ATTRIBUTE_READONLY, 0u);
  inUse.reset();
  EXPECT_EQ(e2e::ReadText(target / "a.rot"), "old");
}

const RefusalCase kRefusalCases[] = {
    {"ReadOnly", Refusal::ReadOnly, "Failed, error 5"},  // ERROR_ACCESS_DENIED
    {"ReadOnlyAndInUse", Refusal::ReadOnlyAndInUse, "Failed, error 5"},
};

INSTANTIATE_TEST_SUITE_P(Targets, SetcopyRefusedTarget, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return info.param.name;
                         });

// A target folder that is not there is not made: the copy fails and says so (ERROR_PATH_NOT_FOUND),
// which an installer that copies into a subfolder of its own sees in the trace.
TEST(SetcopyTarget, FolderThatIsNotThereFailsWithItsError) {
  e2e::ScratchDir source("setcopy-nofolder-src");
  e2e::ScratchDir target("setcopy-nofolder-dst");
  MakeFile(source / "a.rot", "new");

  std::vector<std::string> lines;
  setcopy::RunCopy(source / "Setcopy.exe", {target / "Plugins\\x.rot"},
                   [&](const std::string& line) { lines.push_back(line); });

  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Failed, error 3");
  EXPECT_FALSE(e2e::DirectoryExists(target / "Plugins"));
}

}  // namespace
