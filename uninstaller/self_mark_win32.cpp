#include "self_mark_win32.h"

#include <windows.h>

#include "self_mark.h"
#include "unique_handle.h"

bool CarriesSelfMark(const std::string& file) {
  if (file.empty()) return false;
  // Mapped as data only: nothing of the file runs, and a program of the other bitness loads too.
  const win::UniqueModule module(LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module) return false;  // not a program file
  const HRSRC resource = FindResourceA(module.get(), kSelfMarkName, RT_RCDATA);
  if (resource == nullptr) return false;
  const HGLOBAL loaded = LoadResource(module.get(), resource);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return false;
  return IsSelfMark(std::string(static_cast<const char*>(bytes), SizeofResource(module.get(), resource)));
}
