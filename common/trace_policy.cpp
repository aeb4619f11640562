/*
 * Holds the names of the trace policy and judges a folder name by its characters alone, stopping
 * at the first problem.
 */
#include "trace_policy.h"

namespace trace {

const char kPolicyKey[] = "SOFTWARE\\Policies\\Tessavon\\numiDesk";
const char kPolicyValue[] = "TraceFolder";
const char kTraceFileName[] = "numiDesk-trace.log";

const char* FolderNameProblem(const char* folder) {
  // Setting bit 0x20 folds 'C' to 'c'. An empty name gives a blank, which fails the letter test
  // before folder[1] is read.
  const char letter = static_cast<char>(folder[0] | 0x20);
  if (letter < 'a' || letter > 'z' || folder[1] != ':' || folder[2] != '\\') {
    return "not a full local path (a drive letter, \":\" and \"\\\")";
  }
  // Each name between separators: one made only of dots and spaces ("..", ". ") leads elsewhere.
  bool onlyDots = false;
  bool inName = false;
  for (const char* at = folder + 3;; ++at) {
    const char c = *at;
    if (c == '\\' || c == '/' || c == '\0') {
      // An empty name, as in "C:\" or after a closing backslash, never sets inName and so passes.
      if (inName && onlyDots) return "a name in it is made of dots and spaces only";
      inName = false;
      if (c == '\0') break;
      continue;
    }
    if (!inName) {
      inName = true;
      onlyDots = true;
    }
    if (c != '.' && c != ' ') onlyDots = false;
    if (c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
      return "it holds a character that no folder name holds";
    }
  }
  return nullptr;
}

}  // namespace trace
