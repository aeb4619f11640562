// Expanding environment variables (%NAME%) against the machine's own variables.
//
// The clean-up runs elevated, but the environment it inherits is the user's: HKCU\Environment and
// whatever the user's programs passed on. Such a value must not choose what is started elevated or
// which folder is swept, so a text is expanded only with the variables the machine defines, and
// only when the process's environment agrees with them.
#pragma once

#include <string>
#include <vector>

namespace environment {

// A variable and its value. `otherViewValue` is the value the same machine gives a process of the
// other bitness (ProgramFiles of a 64-bit process where the table holds the 32-bit one), or empty.
struct Variable {
  std::string name;
  std::string value;
  std::string otherViewValue;
};
using Table = std::vector<Variable>;

// The variable named `name` (letter case aside, as Windows compares names), or null.
const Variable* Find(const Table& table, const std::string& name);

// The variables of an environment block's "NAME=value" strings (a name may begin with "=").
Table ParseEnvironment(const std::vector<std::string>& entries);

// `text` with each %NAME% that `table` defines replaced by its value, in one pass: values are not
// expanded again. A %NAME% the table does not define stays as written, and `unknown` names the
// first such one. A "%" without a closing one, and "%%", stay as they are.
struct Expansion {
  std::string text;
  std::string unknown;
};
Expansion Expand(const std::string& text, const Table& table);

// `text` expanded with the machine's variables, or why it may not be: `refusal` names the first
// variable that the machine does not define, or that `process` (the running process's
// environment) holds with another value than the machine's. Empty `refusal`: `text` is expanded.
struct MachineExpansion {
  std::string text;
  std::string refusal;
};
MachineExpansion ExpandWithMachineVariables(const std::string& text, const Table& machine, const Table& process);

}  // namespace environment
