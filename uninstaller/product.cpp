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

ScopeRequest RequestedScope(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return ScopeRequest::Either;
  const std::string upper = text::UpperAscii(arguments[0]);
  if (upper == "-R:USER") return ScopeRequest::User;
  if (upper == "-R:MACHINE") return ScopeRequest::Machine;
  return ScopeRequest::Either;
}

Scope ChooseScope(ScopeRequest request, bool machineEntryExists, bool userEntryExists) {
  switch (request) {
    case ScopeRequest::Machine:
      return Scope::Machine;
    case ScopeRequest::User:
      return Scope::User;
    case ScopeRequest::Either:
      break;
  }
  return !machineEntryExists && userEntryExists ? Scope::User : Scope::Machine;
}

Mode ChooseMode(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && text::UpperAscii(arguments[0]) == "-R") return Mode::Chaining;
  if (RequestedScope(arguments) != ScopeRequest::Either) return Mode::Chaining;
  if (arguments.size() == 1 && text::UpperAscii(arguments[0]) == "-COPY") return Mode::PlaceCopy;
  if (!arguments.empty() && text::UpperAscii(arguments[0]) == "-CLEANUP") return Mode::CleanUp;
  if (!arguments.empty()) return Mode::Uninstall;
  return Mode::HandOver;
}
