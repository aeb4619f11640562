#include "args.h"

namespace args {

namespace {

bool IsSeparator(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

std::vector<std::string> SplitArguments(const std::string& commandLine) {
  const std::string line = commandLine.substr(0, commandLine.find('\0'));
  std::vector<std::string> items;
  std::size_t i = 0;
  for (;;) {
    // Where an item would begin: skip separators and empty quote pairs.
    for (;;) {
      while (i < line.size() && IsSeparator(line[i])) ++i;
      if (i + 1 < line.size() && line[i] == '"' && line[i + 1] == '"') {
        i += 2;
        continue;
      }
      break;
    }
    if (i >= line.size()) break;

    std::string item;
    while (i < line.size() && !IsSeparator(line[i])) {
      if (line[i] == '"') {
        ++i;  // the opening quote is dropped
        while (i < line.size() && line[i] != '"') item += line[i++];
        if (i < line.size()) ++i;  // so is the closing one
      } else {
        item += line[i++];
      }
    }
    items.push_back(item);
  }
  if (!items.empty()) items.erase(items.begin());  // the program as it was started
  return items;
}

std::string ArgumentAt(const std::vector<std::string>& arguments, std::size_t n) {
  if (n == 0 || n > arguments.size()) return std::string();
  return arguments[n - 1];
}

}  // namespace args
