#include "args.h"

namespace args {

namespace {

bool IsSeparator(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// One item of a command line: where it begins, and its text with the quotes dropped.
struct Item {
  std::size_t begin;
  std::string text;
};

// Every item of a command line, the program as it was started first.
std::vector<Item> SplitItems(const std::string& line) {
  std::vector<Item> items;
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

    Item item{i, std::string()};
    while (i < line.size() && !IsSeparator(line[i])) {
      if (line[i] == '"') {
        ++i;  // the opening quote is dropped
        while (i < line.size() && line[i] != '"') item.text += line[i++];
        if (i < line.size()) ++i;  // so is the closing one
      } else {
        item.text += line[i++];
      }
    }
    items.push_back(item);
  }
  return items;
}

// The text ends at its first NUL byte, as a command line from Windows does.
std::string UpToNul(const std::string& commandLine) { return commandLine.substr(0, commandLine.find('\0')); }

}  // namespace

std::vector<std::string> SplitArguments(const std::string& commandLine) {
  const std::vector<Item> items = SplitItems(UpToNul(commandLine));
  std::vector<std::string> arguments;
  // Item 0 is the program as it was started.
  for (std::size_t n = 1; n < items.size(); ++n) arguments.push_back(items[n].text);
  return arguments;
}

std::string TextFrom(const std::string& commandLine, std::size_t n) {
  const std::string line = UpToNul(commandLine);
  const std::vector<Item> items = SplitItems(line);
  if (n == 0 || n >= items.size()) return std::string();
  // Separators at the end stay: inside a quote left open they belong to the last argument.
  return line.substr(items[n].begin);
}

std::string ArgumentAt(const std::vector<std::string>& arguments, std::size_t n) {
  if (n == 0 || n > arguments.size()) return std::string();
  return arguments[n - 1];
}

}  // namespace args
