#include "elevation.h"

#include "exit_codes.h"

namespace {

constexpr unsigned long kErrorCancelled = 1223;  // ERROR_CANCELLED

}  // namespace

bool NeedsElevation(Mode mode, Scope scope) {
  switch (mode) {
    case Mode::PlaceCopy:
    case Mode::CleanUp:
      return true;
    case Mode::Chaining:
    case Mode::HandOver:
    case Mode::Uninstall:
      return scope == Scope::Machine;
  }
  return true;
}

unsigned long AfterTheElevationFailed(unsigned long error) {
  return error == kErrorCancelled ? exit_codes::kElevationRefused : exit_codes::kNotElevated;
}
