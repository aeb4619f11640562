#include "paths.h"

#include <cstring>

namespace paths {

namespace {

// The last single-byte character of `path` that is one of `chars`: its index, and the index of
// the character in front of it when that one is a single-byte character too.
struct LastOf {
  std::size_t at = std::string::npos;
  std::size_t singleBefore = std::string::npos;
};

LastOf ScanLastOf(const std::string& path, const char* chars, LeadByteTest isLead) {
  LastOf last;
  std::size_t previousSingle = std::string::npos;  // index of the previous character if single-byte
  for (std::size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (isLead(c) && i + 1 < path.size()) {
      previousSingle = std::string::npos;
      i += 2;  // lead and trail byte form one character
      continue;
    }
    if (c != 0 && std::strchr(chars, c) != nullptr) {
      last.at = i;
      last.singleBefore = previousSingle;
    }
    previousSingle = i;
    ++i;
  }
  return last;
}

}  // namespace

bool NoLeadBytes(unsigned char) { return false; }

std::size_t FindLastOf(const std::string& path, const char* chars, LeadByteTest isLead) {
  const LastOf last = ScanLastOf(path, chars, isLead);
  return last.at == std::string::npos ? 0 : last.at + 1;
}

std::string DirectoryPrefix(const std::string& path, LeadByteTest isLead) {
  return path.substr(0, FindLastOf(path, "\\:", isLead));
}

std::string FileNamePart(const std::string& path, LeadByteTest isLead) {
  return path.substr(FindLastOf(path, "\\:", isLead));
}

std::string DirectoryPart(const std::string& path, LeadByteTest isLead) {
  const LastOf last = ScanLastOf(path, "\\:", isLead);
  if (last.at == std::string::npos) return std::string();
  const bool dropBackslash = path[last.at] == '\\' && last.at > 0 &&
                             !(last.singleBefore != std::string::npos &&
                               (path[last.singleBefore] == ':' || path[last.singleBefore] == '\\'));
  return path.substr(0, dropBackslash ? last.at : last.at + 1);
}

bool EndsWithOneOf(const std::string& path, const char* chars, LeadByteTest isLead) {
  const std::size_t at = FindLastOf(path, chars, isLead);
  return at != 0 && at == path.size();
}

std::string AddSeparator(const std::string& dir, LeadByteTest isLead) {
  if (dir.empty() || EndsWithOneOf(dir, "\\", isLead)) return dir;
  return dir + '\\';
}

}  // namespace paths
