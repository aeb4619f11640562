#include "relocation.h"

CopyStep CopyStepFor(FoundAtCopy found) {
  switch (found) {
    case FoundAtCopy::Nothing:
      return CopyStep::WriteNew;
    case FoundAtCopy::Uninstaller:
      return CopyStep::Replace;
    case FoundAtCopy::OtherProgram:
    case FoundAtCopy::Unidentified:
      break;
  }
  return CopyStep::Leave;
}
