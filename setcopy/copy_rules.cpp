/*
 * Splits paths through the lead-byte-aware helpers in paths, so a trail byte never passes for a
 * separator or dot.
 */
#include "copy_rules.h"

namespace setcopy {

std::string DirectoryWithSeparator(const std::string& path, paths::LeadByteTest isLead) {
  return paths::AddSeparator(paths::DirectoryPart(path, isLead), isLead);
}

std::string Extension(const std::string& path, paths::LeadByteTest isLead) {
  // The position counts from 1, with 0 for no match: a.tar.gz gives 6, so the extension starts at
  // index 5.
  const std::size_t at = paths::FindLastOf(path, ".\\:", isLead);
  if (at == 0 || path[at - 1] != '.') return std::string();
  return path.substr(at - 1);
}

std::string ExtensionMask(const std::string& path, paths::LeadByteTest isLead) {
  return "*" + Extension(path, isLead);
}

}  // namespace setcopy
