/*
 * Replaces %NAME% references in a text with values from environment tables. One scanner walks the
 * text and asks a callback for each name, and the two expansions differ only in that callback: one
 * keeps unknown names and reports the first, the other refuses the whole text unless the machine's
 * table vouches for every name. Inserted values are not scanned again.
 */
#include "machine_environment.h"

#include "text.h"

namespace environment {

namespace {

// Each %NAME% of `text` in order, with what lies between; `onName` returns the name's value, or
// false to keep it as written.
template <typename OnName>
std::string ForEachName(const std::string& text, OnName onName) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;  // no closing "%": the rest as it is
    result.append(text, at, open - at);
    const std::string name = text.substr(open + 1, close - open - 1);
    std::string value;
    if (!name.empty() && onName(name, value)) {
      result += value;
    } else {
      // Both percent signs are consumed, so "100%%A%" comes back unchanged: "%%" is an empty name,
      // and the last "%" has no partner.
      result.append(text, open, close - open + 1);
    }
    at = close + 1;
  }
  result.append(text, at < text.size() ? at : text.size(), std::string::npos);
  return result;
}

}  // namespace

const Variable* Find(const Table& table, const std::string& name) {
  const std::string wanted = text::UpperAscii(name);
  for (const Variable& variable : table) {
    // The first match wins among duplicates; the pointer is into `table`, so it lasts only while
    // that table is unchanged.
    if (text::UpperAscii(variable.name) == wanted) return &variable;
  }
  return nullptr;
}

Table ParseEnvironment(const std::vector<std::string>& entries) {
  Table table;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=', 1);  // "=C:=C:\x": the name is "=C:"
    if (equals == std::string::npos) continue;
    table.push_back(Variable{entry.substr(0, equals), entry.substr(equals + 1), std::string()});
  }
  return table;
}

Expansion Expand(const std::string& text, const Table& table) {
  Expansion expansion;
  expansion.text = ForEachName(text, [&](const std::string& name, std::string& value) {
    const Variable* variable = Find(table, name);
    if (variable == nullptr) {
      if (expansion.unknown.empty()) expansion.unknown = name;
      return false;
    }
    value = variable->value;
    return true;
  });
  return expansion;
}

MachineExpansion ExpandWithMachineVariables(const std::string& text, const Table& machine, const Table& process) {
  std::string refusal;
  const std::string expanded = ForEachName(text, [&](const std::string& name, std::string& value) {
    // The first refusal is the one reported; later names are merely passed over, as the result is
    // dropped.
    if (!refusal.empty()) return false;
    const Variable* own = Find(machine, name);
    const Variable* seen = Find(process, name);
    const std::string variable = "the command's variable %" + name + "% is not the machine's: ";
    if (own == nullptr) {
      refusal = variable + (seen != nullptr ? "only the user's environment sets it" : "no environment sets it");
      return false;
    }
    // A name missing from the process is accepted. If the process holds the other view's value,
    // that passes too, but the machine's `value` is what gets inserted.
    if (seen != nullptr && seen->value != own->value &&
        (own->otherViewValue.empty() || seen->value != own->otherViewValue)) {
      refusal = variable + "the user's environment sets it to " + text::Quoted(seen->value) + ", the machine to " +
                text::Quoted(own->value);
      return false;
    }
    value = own->value;
    return true;
  });
  if (!refusal.empty()) return MachineExpansion{std::string(), refusal};
  return MachineExpansion{expanded, std::string()};
}

}  // namespace environment
