#include "self_mark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct MarkCase {
  const char* name;
  std::string bytes;
  bool isMark;
};

class SelfMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SelfMark, IsRecognisedOnlyExactly) { EXPECT_EQ(IsSelfMark(GetParam().bytes), GetParam().isMark); }

const std::string kMark = UNINSTALLER_SELF_MARK_TEXT;

const MarkCase kMarkCases[] = {
    {"Exact", kMark, true},
    {"WithClosingNul", kMark + '\0', true},
    {"Empty", "", false},
    {"Cut", kMark.substr(0, kMark.size() - 1), false},
    {"Longer", kMark + "!", false},
    {"TwoNuls", kMark + std::string(2, '\0'), false},
    {"OtherCase", "NUMIDESK UNINSTALLER: NEVER CHAINED TO ITSELF", false},
    {"Prefixed", " " + kMark, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SelfMark, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// A program file as a linker lays it out: DOS header, PE header, one section ".rsrc" at image
// address 0x1000 and file offset 0x200, holding one resource (type, name, language, data).
struct Image {
  bool is64 = false;
  std::uint32_t type = 10;                  // RT_RCDATA
  std::string name = "NUMIDESK_UNINSTALLER";  // empty: the resource has a number instead
  std::string content = kMark;
};

void Put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}
void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

constexpr std::size_t kOptional = 0x40 + 24;  // the optional header, behind "PE\0\0" and the COFF header
constexpr std::size_t kResources = 0x200;     // file offset of the section, image address 0x1000
constexpr std::size_t kDataEntry = kResources + 0x48;

std::vector<unsigned char> Build(const Image& image) {
  const std::size_t nameAt = 0x58, dataAt = 0x90;
  std::vector<unsigned char> bytes(kResources + dataAt + image.content.size(), 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put32(bytes, 0x3C, 0x40);
  Put32(bytes, 0x40, 0x00004550);
  const std::size_t directories = image.is64 ? 112 : 96;
  const std::size_t optionalSize = directories + 16 * 8;
  Put16(bytes, 0x44, image.is64 ? 0x8664 : 0x14C);
  Put16(bytes, 0x46, 1);
  Put16(bytes, 0x54, static_cast<std::uint32_t>(optionalSize));
  Put16(bytes, kOptional, image.is64 ? 0x20B : 0x10B);
  Put32(bytes, kOptional + directories - 4, 16);
  Put32(bytes, kOptional + directories + 16, 0x1000);
  Put32(bytes, kOptional + directories + 20, static_cast<std::uint32_t>(dataAt + image.content.size()));
  const std::size_t section = kOptional + optionalSize;
  const std::uint32_t sectionSize = static_cast<std::uint32_t>(bytes.size() - kResources);
  Put32(bytes, section + 8, sectionSize);
  Put32(bytes, section + 12, 0x1000);
  Put32(bytes, section + 16, sectionSize);
  Put32(bytes, section + 20, kResources);
  // Type directory: one numbered entry, leading to the name directory at 0x18.
  Put16(bytes, kResources + 14, 1);
  Put32(bytes, kResources + 16, image.type);
  Put32(bytes, kResources + 20, 0x80000018u);
  // Name directory: one entry, named or numbered, leading to the language directory at 0x30.
  Put16(bytes, kResources + 0x18 + (image.name.empty() ? 14 : 12), 1);
  Put32(bytes, kResources + 0x28, image.name.empty() ? 1 : 0x80000000u | nameAt);
  Put32(bytes, kResources + 0x2C, 0x80000030u);
  // Language directory: 1033, leading to the data entry at 0x48.
  Put16(bytes, kResources + 0x30 + 14, 1);
  Put32(bytes, kResources + 0x40, 1033);
  Put32(bytes, kResources + 0x44, 0x48);
  Put32(bytes, kDataEntry, static_cast<std::uint32_t>(0x1000 + dataAt));
  Put32(bytes, kDataEntry + 4, static_cast<std::uint32_t>(image.content.size()));
  Put16(bytes, kResources + nameAt, static_cast<std::uint32_t>(image.name.size()));
  for (std::size_t i = 0; i < image.name.size(); ++i) {
    Put16(bytes, kResources + nameAt + 2 + 2 * i, static_cast<unsigned char>(image.name[i]));
  }
  for (std::size_t i = 0; i < image.content.size(); ++i) bytes[kResources + dataAt + i] = image.content[i];
  return bytes;
}

bool Holds(const std::vector<unsigned char>& bytes) { return HoldsSelfMark(bytes.data(), bytes.size()); }

struct ImageCase {
  const char* name;
  Image image;
  bool holds;
};

class MarkedProgramFile : public ::testing::TestWithParam<ImageCase> {};

TEST_P(MarkedProgramFile, HoldsTheMarkOnlyAsTheNamedDataResource) {
  EXPECT_EQ(Holds(Build(GetParam().image)), GetParam().holds);
}

Image With(bool is64, std::uint32_t type, const std::string& name, const std::string& content) {
  Image image;
  image.is64 = is64;
  image.type = type;
  image.name = name;
  image.content = content;
  return image;
}

const ImageCase kImageCases[] = {
    {"ThirtyTwoBit", With(false, 10, "NUMIDESK_UNINSTALLER", kMark), true},
    {"SixtyFourBit", With(true, 10, "NUMIDESK_UNINSTALLER", kMark), true},
    {"WithClosingNul", With(false, 10, "NUMIDESK_UNINSTALLER", kMark + '\0'), true},
    {"NameInLowerCase", With(true, 10, "numidesk_uninstaller", kMark), true},
    {"OtherContent", With(false, 10, "NUMIDESK_UNINSTALLER", kMark + "!"), false},
    {"OtherName", With(false, 10, "NUMIDESK_UNINSTALLEX", kMark), false},
    {"LongerName", With(false, 10, "NUMIDESK_UNINSTALLERS", kMark), false},
    {"ShorterName", With(false, 10, "NUMIDESK_UNINSTALLE", kMark), false},
    {"NumberedResource", With(false, 10, "", kMark), false},
    {"StringTable", With(false, 6, "NUMIDESK_UNINSTALLER", kMark), false},
};

INSTANTIATE_TEST_SUITE_P(Table, MarkedProgramFile, ::testing::ValuesIn(kImageCases),
                         [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

TEST(ProgramFileCut, HoldsNoMarkWhenAnyOfItsBytesAreMissing) {
  const std::vector<unsigned char> bytes = Build(Image());
  ASSERT_TRUE(Holds(bytes));
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(HoldsSelfMark(bytes.data(), size)) << size << " bytes";
  }
}

// One field of a marked file changed: the headers no longer lead to the mark.
struct DamageCase {
  const char* name;
  std::size_t at;
  std::uint32_t value;
};

class DamagedProgramFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedProgramFile, HoldsNoMark) {
  std::vector<unsigned char> bytes = Build(Image());
  Put32(bytes, GetParam().at, GetParam().value);
  EXPECT_FALSE(Holds(bytes));
}

const DamageCase kDamageCases[] = {
    {"NoDosSignature", 0, 0x0000005A},
    {"PeHeaderPastTheEnd", 0x3C, 0x7FFFFFF0},
    {"NoPeSignature", 0x40, 0x00004551},
    {"UnknownOptionalHeader", kOptional, 0x0107},
    {"NoResourceDirectory", kOptional + 96 + 16, 0},
    {"TooFewDirectories", kOptional + 92, 2},
    {"NoSection", 0x44, 0x014C},  // the section count, behind the machine, is 0
    {"DataOutsideTheSection", kDataEntry, 0x3000},
    {"DataLargerThanTheSection", kDataEntry + 4, 0xFFFFFFF0},
    {"DataEntryWhereADirectoryBelongs", kResources + 0x44, 0x80000048u},
    {"DirectoryWhereTheDataBelongs", kResources + 0x2C, 0x30},
    {"NameOutsideTheSection", kResources + 0x28, 0xFFFFFFFFu},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedProgramFile, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
