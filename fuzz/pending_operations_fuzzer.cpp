// Session Manager's PendingFileRenameOperations, read and written back by -R (the input's bytes taken
// two by two as UTF-16 units): whatever is parsed joins back to data that parses to the same
// operations, and only a deletion of the installation folder or of what lies in it is ever withdrawn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "pending_operations.h"

namespace {

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool SameOperations(const std::vector<pending::Operation>& a, const std::vector<pending::Operation>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].source != b[i].source || a[i].target != b[i].target) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  std::vector<pending::Operation> operations;
  if (!pending::ParseOperations(units, operations)) return 0;
  const std::wstring joined = pending::JoinOperations(operations);
  std::vector<pending::Operation> again;
  FUZZ_CHECK(pending::ParseOperations(joined, again));
  FUZZ_CHECK(SameOperations(operations, again));

  const std::wstring folder = L"C:\\Program Files (x86)\\numiDesk";
  for (const pending::Operation& operation : operations) {
    if (!pending::DeletesInstalledFile(operation, folder, AsciiUpper)) continue;
    // Withdrawn: a deletion, of the folder itself or of something below it, and no set-aside file.
    FUZZ_CHECK(operation.target.empty());
    std::wstring upper;
    for (const wchar_t c : operation.source) upper += AsciiUpper(c);
    const std::wstring base = L"\\??\\C:\\PROGRAM FILES (X86)\\NUMIDESK";
    FUZZ_CHECK(upper.compare(0, base.size(), base) == 0);
    FUZZ_CHECK(upper.size() == base.size() || upper[base.size()] == L'\\');
    const std::wstring name = operation.source.substr(operation.source.rfind(L'\\') + 1);
    FUZZ_CHECK(!pending::IsSetAsideName(name));
  }
  return 0;
}
