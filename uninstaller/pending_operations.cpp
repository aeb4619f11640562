#include "pending_operations.h"

namespace pending {

namespace {

const std::u16string kNtPrefix = u"\\??\\";
const std::u16string kSetAsidePrefix = u"~removed-";
constexpr std::size_t kDigits = 8;

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

// Whether `text`, from `at`, begins with `start`, letter case as `fold` makes it.
bool StartsWithFolded(const std::u16string& text, std::size_t at, const std::u16string& start, Fold fold) {
  if (text.size() - at < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (fold(text[at + i]) != fold(start[i])) return false;
  }
  return true;
}

}  // namespace

bool ParseOperations(const std::u16string& data, std::vector<Operation>& operations) {
  std::vector<std::u16string> texts;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find(u'\0', at);
    if (end == std::u16string::npos) end = data.size();
    texts.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  // The list's closing NUL reads as one empty text more.
  if (texts.size() % 2 == 1) {
    if (!texts.back().empty()) return false;
    texts.pop_back();
  }
  operations.clear();
  for (std::size_t i = 0; i < texts.size(); i += 2) operations.push_back(Operation{texts[i], texts[i + 1]});
  return true;
}

std::u16string JoinOperations(const std::vector<Operation>& operations) {
  std::u16string data;
  for (const Operation& operation : operations) {
    data += operation.source;
    data += u'\0';
    data += operation.target;
    data += u'\0';
  }
  data += u'\0';
  return data;
}

bool DeletesInstalledFile(const Operation& operation, const std::u16string& folder, Fold fold) {
  if (!operation.target.empty() || folder.empty()) return false;
  std::u16string base = folder;
  while (!base.empty() && base.back() == u'\\') base.pop_back();
  if (base.size() < 3 || base[1] != u':') return false;  // a drive's root is nobody's installation folder
  const std::u16string& source = operation.source;
  if (source.compare(0, kNtPrefix.size(), kNtPrefix) != 0) return false;
  const std::size_t at = kNtPrefix.size();
  if (!StartsWithFolded(source, at, base, fold)) return false;
  const std::size_t rest = at + base.size();
  if (rest == source.size() || (rest + 1 == source.size() && source[rest] == u'\\')) return true;  // the folder
  if (source[rest] != u'\\') return false;  // another folder whose name begins the same
  const std::size_t nameStart = source.rfind(u'\\') + 1;
  return !IsSetAsideName(source.substr(nameStart));
}

std::u16string SetAsideName(const std::u16string& name, unsigned long number) {
  std::u16string digits(kDigits, u'0');
  for (std::size_t i = kDigits; i-- > 0; number >>= 4) digits[i] = u"0123456789abcdef"[number & 0xF];
  return kSetAsidePrefix + digits + u"-" + name;
}

bool IsSetAsideName(const std::u16string& name) {
  const std::size_t digitsEnd = kSetAsidePrefix.size() + kDigits;
  if (name.size() <= digitsEnd + 1 || name.compare(0, kSetAsidePrefix.size(), kSetAsidePrefix) != 0) return false;
  for (std::size_t i = kSetAsidePrefix.size(); i < digitsEnd; ++i) {
    if (!IsHexDigit(name[i])) return false;
  }
  return name[digitsEnd] == u'-';
}

}  // namespace pending
