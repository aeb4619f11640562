// GetInstallationDirectory's text part (InstallationDirectoryOf) and EnsureTrailingBackslash,
// in a single-byte code page and in code page 932.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chained_entry.h"
#include "fuzz_check.h"
#include "paths.h"
#include "test_code_pages.h"

namespace {

// The file path named directly after the first " -f": quoted up to the next quote (or the end),
// unquoted up to the next blank (or the end). Empty without " -f".
std::string FileAfterDashF(const std::string& command) {
  const std::size_t dash = command.find(" -f");
  if (dash == std::string::npos) return std::string();
  const std::string rest = command.substr(dash + 3);
  if (!rest.empty() && rest[0] == '"') return rest.substr(1, rest.find('"', 1) - 1);
  return rest.substr(0, rest.find(' '));
}

std::string CheckedDirectory(const std::string& command, paths::LeadByteTest isLead) {
  const std::string directory = InstallationDirectoryOf(command, isLead);
  const std::string file = FileAfterDashF(command);

  // The directory is a prefix of the file's path and ends in its last "\" or ":".
  FUZZ_CHECK(fuzz::StartsWith(file, directory));
  FUZZ_CHECK(directory.empty() || paths::EndsWithOneOf(directory, "\\:", isLead));
  FUZZ_CHECK(paths::FindLastOf(file.substr(directory.size()), "\\:", isLead) == 0);
  FUZZ_CHECK(directory.empty() == (paths::FindLastOf(file, "\\:", isLead) == 0));
  if (command.find(" -f") == std::string::npos) FUZZ_CHECK(directory.empty());

  // A directory that ends in its separator is already a prefix for a file name.
  if (!directory.empty()) FUZZ_CHECK(EnsureTrailingBackslash(directory, isLead) == directory);
  return directory;
}

// Whether the text's last byte is a lead byte without its trail byte (text cut inside a character).
bool EndsInLoneLeadByte(const std::string& s, paths::LeadByteTest isLead) {
  std::size_t i = 0;
  while (i + 1 < s.size()) i += isLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i + 1 == s.size() && isLead(static_cast<unsigned char>(s[i]));
}

void CheckTrailingBackslash(const std::string& path, paths::LeadByteTest isLead) {
  const std::string prefix = EnsureTrailingBackslash(path, isLead);
  FUZZ_CHECK(fuzz::StartsWith(prefix, path));
  FUZZ_CHECK(prefix.size() - path.size() <= 2);
  FUZZ_CHECK(path.empty() == prefix.empty());
  // A text cut inside a double-byte character pairs its lone lead byte with the appended "\"; the
  // programs never pass one (the Windows directory, or a directory that ends in its separator).
  if (EndsInLoneLeadByte(path, isLead)) return;
  if (!prefix.empty()) FUZZ_CHECK(paths::EndsWithOneOf(prefix, "\\:", isLead));
  FUZZ_CHECK(EnsureTrailingBackslash(prefix, isLead) == prefix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string command(reinterpret_cast<const char*>(data), size);
  const std::string single = CheckedDirectory(command, paths::NoLeadBytes);
  const std::string cp932 = CheckedDirectory(command, test_cp::Cp932LeadByte);

  // A trail byte never separates, so code page 932 can only find an earlier last separator.
  FUZZ_CHECK(fuzz::StartsWith(single, cp932));
  if (single.empty()) FUZZ_CHECK(cp932.empty());

  CheckTrailingBackslash(command, paths::NoLeadBytes);
  CheckTrailingBackslash(command, test_cp::Cp932LeadByte);
  return 0;
}
