// Setcopy's directory part (DirectoryWithSeparator) and extension (Extension, ExtensionMask),
// in a single-byte code page and in code page 932.
#include <cstddef>
#include <cstdint>
#include <string>

#include "copy_rules.h"
#include "fuzz_check.h"
#include "paths.h"
#include "test_code_pages.h"

namespace {

void CheckDirectory(const std::string& path, paths::LeadByteTest isLead) {
  const std::string part = paths::DirectoryPart(path, isLead);
  const std::string directory = setcopy::DirectoryWithSeparator(path, isLead);

  // The directory part is a prefix of its path; the separator is added, never anything else.
  FUZZ_CHECK(fuzz::StartsWith(path, part));
  FUZZ_CHECK(directory == part || directory == part + "\\");
  FUZZ_CHECK(directory.empty() == (paths::FindLastOf(path, "\\:", isLead) == 0));
  if (directory.empty()) return;
  FUZZ_CHECK(paths::EndsWithOneOf(directory, "\\", isLead));
  // What is left of the path after the directory part holds at most the one "\" dropped from it.
  FUZZ_CHECK(paths::FindLastOf(path.substr(part.size()), "\\:", isLead) <= 1);
  // A file named inside that directory has that same directory.
  FUZZ_CHECK(setcopy::DirectoryWithSeparator(directory + "x", isLead) == directory);
}

void CheckExtension(const std::string& path, paths::LeadByteTest isLead) {
  const std::string extension = setcopy::Extension(path, isLead);
  FUZZ_CHECK(fuzz::EndsWith(path, extension));
  FUZZ_CHECK(setcopy::ExtensionMask(path, isLead) == "*" + extension);
  const std::size_t last = paths::FindLastOf(path, ".\\:", isLead);
  if (extension.empty()) {
    // No dot after the last separator.
    FUZZ_CHECK(last == 0 || path[last - 1] != '.');
    return;
  }
  // A dot, and behind it no further dot and no separator.
  FUZZ_CHECK(extension[0] == '.');
  FUZZ_CHECK(paths::FindLastOf(extension, ".\\:", isLead) == 1);
  FUZZ_CHECK(extension.size() <= paths::FileNamePart(path, isLead).size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  CheckDirectory(path, paths::NoLeadBytes);
  CheckDirectory(path, test_cp::Cp932LeadByte);
  CheckExtension(path, paths::NoLeadBytes);
  CheckExtension(path, test_cp::Cp932LeadByte);
  return 0;
}
