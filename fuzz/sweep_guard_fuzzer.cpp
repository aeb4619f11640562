// The sweep guard's verdict (JudgeSweep over refused places), in a single-byte code page and in
// code page 932: what is refused stays refused whatever the spelling (letter case, trailing dots
// and spaces, "." and "..", "/" and doubled separators, a trailing separator, a \\?\ prefix), and
// nothing inside a place that refuses what is inside it is ever allowed.
// The input's first byte chooses the respelling, its second the code page and where the path is
// placed; the rest is the installation directory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "paths.h"
#include "sweep_guard.h"
#include "test_code_pages.h"

namespace {

// The places as the Windows half gives them: comparable paths, upper-cased.
const std::vector<RefusedPlace> kPlaces = {
    {"C:\\WINDOWS", true},
    {"C:\\WINDOWS\\SYSTEM32", true},
    {"C:\\WINDOWS\\TEMP", false},
    {"C:\\PROGRAM FILES", false},
    {"C:\\USERS", false},
    {"C:\\USERS\\BOB", false},
    {"C:\\USERS\\BOB\\DOWNLOADS", true},
    {"C:\\USERS\\\x95\x5C", true},  // a name whose last character has the trail byte 0x5C in code page 932
    {"\\\\FILES\\HOME\\BOB\\DOCUMENTS", true},
};

// The places of one code page, split once (they stay the same for every path judged), and for each
// depth the places no deeper than it: those the Windows half reads for a path of that depth.
struct CodePage {
  paths::LeadByteTest isLead;
  std::vector<GuardedPlace> places;
  std::vector<std::vector<GuardedPlace>> noDeeperThan;  // [depth]: the places of at most that depth
};

CodePage SplitPlaces(paths::LeadByteTest isLead) {
  CodePage page{isLead, GuardPlaces(kPlaces, isLead), {}};
  // Each place split as GuardNames and GuardDepth split its folder: the checks below compare the
  // directory with these names.
  FUZZ_CHECK(page.places.size() == kPlaces.size());
  for (std::size_t i = 0; i < kPlaces.size(); ++i) {
    const GuardedPlace& place = page.places[i];
    FUZZ_CHECK(place.place.folder == kPlaces[i].folder && place.place.below == kPlaces[i].below);
    FUZZ_CHECK(place.names == GuardNames(kPlaces[i].folder, isLead));
    FUZZ_CHECK(place.depth == GuardDepth(kPlaces[i].folder, isLead));
  }
  std::size_t deepest = 0;
  for (const GuardedPlace& place : page.places) deepest = std::max(deepest, place.depth);
  page.noDeeperThan.resize(deepest + 1);
  for (std::size_t depth = 0; depth <= deepest; ++depth) {
    for (const GuardedPlace& place : page.places) {
      if (place.depth <= depth) page.noDeeperThan[depth].push_back(place);
    }
  }
  return page;
}

// The places no deeper than `depth`, in their order.
const std::vector<GuardedPlace>& NoDeeperThan(const CodePage& page, std::size_t depth) {
  return depth < page.noDeeperThan.size() ? page.noDeeperThan[depth] : page.places;
}

// Walks the characters of `text`, so that a trail byte is never changed or taken for a separator.
template <typename Visit>
void ForEachCharacter(const std::string& text, paths::LeadByteTest isLead, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    visit(text.data() + i, length);
    i += length;
  }
}

// `text` with the case of its ASCII letters turned over where `bits` says (trail bytes untouched).
std::string TurnCase(const std::string& text, unsigned bits, paths::LeadByteTest isLead) {
  std::string turned = text;
  unsigned bit = 0;
  ForEachCharacter(text, isLead, [&](const char* c, std::size_t length) {
    const char ch = c[0];
    const bool letter = length == 1 && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'));
    if (letter && ((bits >> (bit++ % 8)) & 1)) turned[c - text.data()] = static_cast<char>(ch ^ 0x20);
  });
  return turned;
}

bool EndsInLoneLeadByte(const std::string& s, paths::LeadByteTest isLead) {
  std::size_t i = 0;
  while (i + 1 < s.size()) i += isLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i + 1 == s.size() && isLead(static_cast<unsigned char>(s[i]));
}

// The path of `names` (a root and its names) spelled another way, as `choice` picks: letter case,
// trailing dots and spaces, a detour through "X\..", a "." step, "/" or doubled separators, and a
// trailing separator. Windows takes every such spelling for the same folder.
std::string Respell(const std::vector<std::string>& names, unsigned choice, paths::LeadByteTest isLead) {
  const char* const separators[] = {"\\", "/", "\\\\", "\\.\\"};
  const char* const tails[] = {"", ".", " ", ". .", "..."};
  std::string path = TurnCase(names.front(), choice, isLead);
  for (std::size_t i = 1; i < names.size(); ++i) {
    const unsigned pick = choice >> (i % 5);
    path += i == 1 ? "\\" : separators[pick % 4];  // "C:/" is no full path to the guard
    path += TurnCase(names[i], choice >> 1, isLead) + tails[(pick >> 2) % 5];
    if ((pick >> 1) & 1) path += "\\Detour\\..";
  }
  if (choice & 0x80) path += "\\";
  return path;
}

void Check(const std::string& directory, unsigned choice, const CodePage& page) {
  const paths::LeadByteTest isLead = page.isLead;
  const std::vector<GuardedPlace>& places = page.places;
  const SweepVerdict verdict = JudgeSweep(directory, places, isLead);
  FUZZ_CHECK(MaySweep(directory, places, isLead) == (verdict.reason == SweepVerdict::Allowed));
  // The places deeper than the directory never decide: judged without them, the verdict is the
  // same. When none is deeper, that judgment is the one above.
  const std::vector<GuardedPlace>& shallow = NoDeeperThan(page, GuardDepth(directory, isLead));
  if (shallow.size() < places.size()) {
    const SweepVerdict withoutDeeper = JudgeSweep(directory, shallow, isLead);
    FUZZ_CHECK(withoutDeeper.reason == verdict.reason && withoutDeeper.folder == verdict.folder);
  }
  const std::vector<std::string> names = GuardNames(directory, isLead);

  // A ":" behind the drive (not a trail byte) names a stream, which Windows opens as the folder
  // itself: never allowed.
  bool stream = false;
  std::size_t at = 0;
  ForEachCharacter(directory, isLead, [&](const char* c, std::size_t length) {
    stream = stream || (at > 1 && length == 1 && *c == ':');
    at += length;
  });
  if (stream) FUZZ_CHECK(verdict.reason != SweepVerdict::Allowed);

  // The guard form is a fixed point: compared again, it names the same folder.
  if (!names.empty()) FUZZ_CHECK(GuardNames(GuardForm(directory, isLead), isLead) == names);

  // Nothing inside a place that refuses what is inside it is allowed.
  for (const GuardedPlace& place : places) {
    const std::vector<std::string>& refused = place.names;
    const bool inside = !names.empty() && names.size() >= refused.size() &&
                        std::equal(refused.begin(), refused.end(), names.begin());
    if (inside && (place.place.below || names.size() == refused.size())) {
      FUZZ_CHECK(verdict.reason != SweepVerdict::Allowed);
    }
  }
  if (verdict.reason == SweepVerdict::Allowed) return;

  // What is refused stays refused: another case, a trailing separator, a device prefix.
  FUZZ_CHECK(JudgeSweep(TurnCase(directory, choice, isLead), places, isLead).reason != SweepVerdict::Allowed);
  if (!EndsInLoneLeadByte(directory, isLead)) {
    FUZZ_CHECK(JudgeSweep(directory + "\\", places, isLead).reason != SweepVerdict::Allowed);
  }
  FUZZ_CHECK(JudgeSweep("\\\\?\\" + directory, places, isLead).reason != SweepVerdict::Allowed);

  // Respelled name by name, it is refused for the same reason, by the same place.
  if (names.empty()) return;
  for (const std::string& name : names) {
    if (EndsInLoneLeadByte(name, isLead)) return;  // a separator behind it would join the character
  }
  const std::string respelled = Respell(names, choice, isLead);
  const SweepVerdict again = JudgeSweep(respelled, places, isLead);
  FUZZ_CHECK(again.reason != SweepVerdict::Allowed);
  if (verdict.reason == SweepVerdict::SharedFolder || verdict.reason == SweepVerdict::InsideSharedFolder) {
    FUZZ_CHECK(again.reason == verdict.reason);
    FUZZ_CHECK(again.folder == verdict.folder);
  }
}

}  // namespace

// Each judgment frees what it allocated before the next begins, so a use after free would come
// within a few hundred allocations: a small quarantine still catches it. The default (256 MB) makes
// every allocation of a long path touch fresh pages, which cost this harness about a third of its
// time.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CodePage singleByte = SplitPlaces(paths::NoLeadBytes);
  static const CodePage cp932 = SplitPlaces(test_cp::Cp932LeadByte);
  if (size < 2) return 0;
  const unsigned choice = data[0];
  // The second byte picks where the text is judged: in which code page, and whether as a path of
  // its own or as a tail inside the Windows directory or inside a person's Downloads. One setting
  // per input keeps each input quick; the fuzzer reaches every setting through that byte.
  const CodePage& page = data[1] & 1 ? cp932 : singleByte;
  const char* const placements[] = {"", "C:\\Windows\\", "c:\\users\\bob\\downloads\\"};
  const std::string directory =
      placements[(data[1] >> 1) % 3] + std::string(reinterpret_cast<const char*>(data) + 2, size - 2);
  Check(directory, choice, page);
  return 0;
}
