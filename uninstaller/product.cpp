/*
 * Maps the program's file name to a product key and its arguments to a mode, ignoring ASCII letter
 * case in both.
 */
#include "product.h"

#include "text.h"

namespace {

struct ProductTag {
  const char* tag;
  const char* productKey;
};

// Tested in this order; a later match overrides an earlier one.
const ProductTag kProductTags[] = {
    {"SSW", "Swift-Sum-Wizard"},
    {"RRW", "Rate Refresh for Writers"},
    {"RCRW", "RateComputeRefresh for Writers"},
};

}  // namespace

std::string SelectProductKey(const std::string& ownFileName) {
  const std::string upper = text::UpperAscii(ownFileName);
  std::string productKey = "NumiDeskLite";
  for (const ProductTag& row : kProductTags) {
    // A result of 0 counts as no match. The loop does not stop at a hit, so "SSW-RRW.exe" ends
    // with the RRW key.
    if (text::Find(upper, row.tag) != 0) productKey = row.productKey;
  }
  return productKey;
}

Mode ChooseMode(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && text::UpperAscii(arguments[0]) == "-R") return Mode::Chaining;
  if (arguments.size() == 1 && text::UpperAscii(arguments[0]) == "-COPY") return Mode::PlaceCopy;
  if (!arguments.empty() && text::UpperAscii(arguments[0]) == "-CLEANUP") return Mode::CleanUp;
  // Must follow the specific checks, because it accepts whatever they turned down, such as "-R"
  // with a second argument.
  if (!arguments.empty()) return Mode::Uninstall;
  return Mode::HandOver;
}
