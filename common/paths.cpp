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

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of `path` without its trailing backslashes: up to the end of its last character that
// is no backslash (a trail byte 0x5C is part of its character, no backslash).
std::size_t LengthWithoutTrailingBackslashes(const std::string& path, LeadByteTest isLead) {
  // Whatever its characters, a path whose last byte is no "\" ends in no backslash.
  if (path.empty() || path.back() != '\\') return path.size();
  std::size_t length = 0;
  for (std::size_t i = 0; i < path.size();) {
    const bool pair = StartsDoubleByte(path[i], isLead) && i + 1 < path.size();
    const std::size_t next = i + (pair ? 2 : 1);
    if (pair || path[i] != '\\') length = next;
    i = next;
  }
  return length;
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

bool StartsDoubleByte(char c, LeadByteTest isLead) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 && isLead(byte);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string FoldCase(std::string text, LeadByteTest isLead) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsDoubleByte(text[i], isLead) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    text[i] = UpperAscii(text[i]);
  }
  return text;
}

std::size_t ShareRootLength(std::string_view path) {
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return 0;
  const std::size_t serverEnd = path.find('\\', 2);
  if (serverEnd == std::string::npos || serverEnd == 2) return 0;
  const std::string_view server = path.substr(2, serverEnd - 2);
  if (server == "?" || server == ".") return 0;
  std::size_t shareEnd = path.find('\\', serverEnd + 1);
  if (shareEnd == std::string::npos) shareEnd = path.size();
  if (shareEnd == serverEnd + 1) return 0;
  return shareEnd;
}

std::string WithoutTrailingBackslashes(std::string path, LeadByteTest isLead) {
  path.resize(LengthWithoutTrailingBackslashes(path, isLead));
  return path;
}

bool IsFullPath(const std::string& path) {
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  return IsSharePath(path);
}

bool IsSharePath(const std::string& path) { return ShareRootLength(path) != 0; }

bool IsRootPath(const std::string& path, LeadByteTest isLead) {
  // Judged often: the path is read in place, not copied.
  const std::string_view trimmed = std::string_view(path).substr(0, LengthWithoutTrailingBackslashes(path, isLead));
  if (trimmed.size() == 2 && IsLetter(trimmed[0]) && trimmed[1] == ':') return true;
  const std::size_t share = ShareRootLength(trimmed);
  return share != 0 && share == trimmed.size();
}

bool SamePath(const std::string& a, const std::string& b, LeadByteTest isLead) {
  return FoldCase(WithoutTrailingBackslashes(a, isLead), isLead) ==
         FoldCase(WithoutTrailingBackslashes(b, isLead), isLead);
}

std::string PathOfFinalName(const std::string& finalName) {
  const std::string device = "\\\\?\\";
  if (finalName.compare(0, device.size(), device) != 0) return finalName;
  const std::string rest = finalName.substr(device.size());
  if (rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') &&
      (rest[2] == 'C' || rest[2] == 'c') && rest[3] == '\\') {
    return "\\\\" + rest.substr(4);
  }
  return rest;
}

}  // namespace paths
