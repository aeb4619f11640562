#include "self_mark_win32.h"

#include "self_mark.h"
#include "unique_handle.h"

bool CarriesSelfMark(const std::string& file) {
  if (file.empty()) return false;
  const HANDLE opened = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  const win::UniqueObject handle(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
  return handle && ReadSelfMark(handle.get()) == MarkRead::Marked;
}

MarkRead ReadSelfMark(HANDLE file) {
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file, &size)) return MarkRead::Unreadable;
  if (size.QuadPart == 0) return MarkRead::NotMarked;  // nothing to map
  // Mapped as data only, of whatever bitness: the headers and resources are read as they lie in the file.
  const win::UniqueObject mapping(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return MarkRead::Unreadable;
  const win::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return MarkRead::Unreadable;
  return HoldsSelfMark(static_cast<const unsigned char*>(view.get()), static_cast<std::size_t>(size.QuadPart))
             ? MarkRead::Marked
             : MarkRead::NotMarked;
}
