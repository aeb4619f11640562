// Session Manager's PendingFileRenameOperations, which Windows carries out at the next restart: a
// list of pairs of UTF-16 texts (held as wide characters, whatever their size), a source then a target, the target empty for a deletion. The
// clean-up leaves files still in use there; the chaining (-R) of an installation withdraws the
// deletions that would take what that installation just wrote.
#pragma once

#include <string>
#include <vector>

namespace pending {

struct Operation {
  std::wstring source;  // "\??\C:\...": the file or folder
  std::wstring target;  // empty for a deletion
};

// The operations that the value's data (REG_MULTI_SZ, as stored) holds. False where the data is
// no whole list of pairs: such a value is never written back.
bool ParseOperations(const std::wstring& data, std::vector<Operation>& operations);

// The value's data for `operations`: each source and target with its NUL, then a NUL.
std::wstring JoinOperations(const std::vector<Operation>& operations);

// A letter case rule for names (the file system's, on Windows).
using Fold = wchar_t (*)(wchar_t);

// Whether `operation` deletes `folder` (a drive path, "C:\Program Files (x86)\numiDesk", with or
// without its trailing backslash) or something in it, at any depth, and is not the deletion of a
// file that the clean-up set aside (IsSetAsideName): what an installation in that folder wrote is
// then no longer taken at the restart. Names compare as `fold` makes them.
bool DeletesInstalledFile(const Operation& operation, const std::wstring& folder, Fold fold);

// The name under which the clean-up sets a file still in use aside before leaving it to the restart,
// so that a file installed again under its old name before the restart is not taken then:
// "~removed-" + eight hexadecimal digits of `number` + "-" + the file's name.
std::wstring SetAsideName(const std::wstring& name, unsigned long number);
// Whether `name` (a file name, without folder) has that form.
bool IsSetAsideName(const std::wstring& name);

}  // namespace pending
