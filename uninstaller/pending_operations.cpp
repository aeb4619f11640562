#include "pending_operations.h"

namespace pending {

namespace {

const std::wstring kNtPrefix = L"\\??\\";
const std::wstring kSetAsidePrefix = L"~removed-";
constexpr std::size_t kDigits = 8;

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

// Whether `text`, from `at`, begins with `start`, letter case as `fold` makes it.
bool StartsWithFolded(const std::wstring& text, std::size_t at, const std::wstring& start, Fold fold) {
  if (text.size() - at < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (fold(text[at + i]) != fold(start[i])) return false;
  }
  return true;
}

}  // namespace

bool ParseOperations(const std::wstring& data, std::vector<Operation>& operations) {
  std::vector<std::wstring> texts;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find(L'\0', at);
    if (end == std::wstring::npos) end = data.size();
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

std::wstring JoinOperations(const std::vector<Operation>& operations) {
  std::wstring data;
  for (const Operation& operation : operations) {
    data += operation.source;
    data += L'\0';
    data += operation.target;
    data += L'\0';
  }
  data += L'\0';
  return data;
}

bool DeletesInstalledFile(const Operation& operation, const std::wstring& folder, Fold fold) {
  if (!operation.target.empty() || folder.empty()) return false;
  std::wstring base = folder;
  while (!base.empty() && base.back() == L'\\') base.pop_back();
  if (base.size() < 3 || base[1] != L':') return false;  // a drive's root is nobody's installation folder
  const std::wstring& source = operation.source;
  if (source.compare(0, kNtPrefix.size(), kNtPrefix) != 0) return false;
  const std::size_t at = kNtPrefix.size();
  if (!StartsWithFolded(source, at, base, fold)) return false;
  const std::size_t rest = at + base.size();
  if (rest == source.size() || (rest + 1 == source.size() && source[rest] == L'\\')) return true;  // the folder
  if (source[rest] != L'\\') return false;  // another folder whose name begins the same
  const std::size_t nameStart = source.rfind(L'\\') + 1;
  return !IsSetAsideName(source.substr(nameStart));
}

std::wstring SetAsideName(const std::wstring& name, unsigned long number) {
  std::wstring digits(kDigits, L'0');
  for (std::size_t i = kDigits; i-- > 0; number >>= 4) digits[i] = L"0123456789abcdef"[number & 0xF];
  return kSetAsidePrefix + digits + L"-" + name;
}

bool IsSetAsideName(const std::wstring& name) {
  const std::size_t digitsEnd = kSetAsidePrefix.size() + kDigits;
  if (name.size() <= digitsEnd + 1 || name.compare(0, kSetAsidePrefix.size(), kSetAsidePrefix) != 0) return false;
  for (std::size_t i = kSetAsidePrefix.size(); i < digitsEnd; ++i) {
    if (!IsHexDigit(name[i])) return false;
  }
  return name[digitsEnd] == L'-';
}

}  // namespace pending
