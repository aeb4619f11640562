#include "self_mark.h"

const char kSelfMarkName[] = "NUMIDESK_UNINSTALLER";

bool IsSelfMark(const std::string& resourceBytes) {
  const std::string mark = UNINSTALLER_SELF_MARK_TEXT;
  return resourceBytes == mark || resourceBytes == mark + '\0';
}
