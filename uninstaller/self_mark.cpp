#include "self_mark.h"

#include <cstdint>

const char kSelfMarkName[] = "NUMIDESK_UNINSTALLER";

bool IsSelfMark(const std::string& resourceBytes) {
  const std::string mark = UNINSTALLER_SELF_MARK_TEXT;
  return resourceBytes == mark || resourceBytes == mark + '\0';
}

namespace {

// The file's bytes, read little-endian; every read out of bounds fails.
class FileBytes {
 public:
  FileBytes(const unsigned char* file, std::size_t size) : file_(file), size_(size) {}

  bool Has(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

  bool Read16(std::uint64_t offset, std::uint32_t& value) const { return Read(offset, 2, value); }
  bool Read32(std::uint64_t offset, std::uint32_t& value) const { return Read(offset, 4, value); }

  const unsigned char* At(std::uint64_t offset) const { return file_ + offset; }

 private:
  bool Read(std::uint64_t offset, unsigned length, std::uint32_t& value) const {
    if (!Has(offset, length)) return false;
    value = 0;
    for (unsigned i = length; i > 0; --i) value = (value << 8) | file_[offset + i - 1];
    return true;
  }

  const unsigned char* file_;
  std::size_t size_;
};

constexpr std::uint32_t kRcData = 10;      // RT_RCDATA
constexpr std::uint32_t kHighBit = 0x80000000u;  // an entry's name is a string, or it leads to a directory

// The program file's section table, to find where an address of the loaded image lies in the file.
struct Sections {
  std::uint64_t table = 0;
  std::uint32_t count = 0;

  // The file offset of `length` bytes at the image address `rva`, all within one section's bytes.
  bool OffsetOf(const FileBytes& bytes, std::uint64_t rva, std::uint64_t length, std::uint64_t& offset) const {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t header = table + 40ull * i;
      std::uint32_t address = 0, rawSize = 0, rawOffset = 0;
      if (!bytes.Read32(header + 12, address) || !bytes.Read32(header + 16, rawSize) ||
          !bytes.Read32(header + 20, rawOffset)) {
        return false;
      }
      if (rva < address || rva - address >= rawSize) continue;
      if (length > rawSize - (rva - address)) return false;
      offset = rawOffset + (rva - address);
      return bytes.Has(offset, length);
    }
    return false;
  }
};

// Whether a resource name (a counted UTF-16 string) is `name`, in any letter case.
bool IsName(const FileBytes& bytes, std::uint64_t at, const char* name) {
  std::uint32_t length = 0;
  if (!bytes.Read16(at, length)) return false;
  std::uint32_t i = 0;
  for (; name[i] != '\0'; ++i) {
    std::uint32_t unit = 0;
    if (i >= length || !bytes.Read16(at + 2 + 2ull * i, unit)) return false;
    const std::uint32_t upper = unit >= 'a' && unit <= 'z' ? unit - 'a' + 'A' : unit;
    if (upper != static_cast<unsigned char>(name[i])) return false;
  }
  return i == length;
}

}  // namespace

bool HoldsSelfMark(const unsigned char* file, std::size_t size) {
  const FileBytes bytes(file, size);
  // The DOS header ("MZ") names where the PE header lies.
  std::uint32_t magic = 0, peOffset = 0;
  if (!bytes.Read16(0, magic) || magic != 0x5A4D || !bytes.Read32(0x3C, peOffset)) return false;
  std::uint32_t signature = 0, sectionCount = 0, optionalSize = 0, optionalMagic = 0;
  if (!bytes.Read32(peOffset, signature) || signature != 0x00004550) return false;
  const std::uint64_t coff = std::uint64_t{peOffset} + 4;
  if (!bytes.Read16(coff + 2, sectionCount) || !bytes.Read16(coff + 16, optionalSize)) return false;
  const std::uint64_t optional = coff + 20;
  if (!bytes.Read16(optional, optionalMagic)) return false;
  // The data directories follow the optional header's fixed part: 96 bytes in a 32-bit program,
  // 112 in a 64-bit one. The resources are the third.
  std::uint64_t directories = 0;
  if (optionalMagic == 0x10B) {
    directories = 96;
  } else if (optionalMagic == 0x20B) {
    directories = 112;
  } else {
    return false;
  }
  std::uint32_t directoryCount = 0, resourceRva = 0;
  if (!bytes.Read32(optional + directories - 4, directoryCount) || directoryCount < 3 ||
      directories + 3 * 8 > optionalSize || !bytes.Read32(optional + directories + 2 * 8, resourceRva) ||
      resourceRva == 0) {
    return false;
  }
  const Sections sections{optional + optionalSize, sectionCount};

  // Three levels: type, name, language. Each entry's offset counts from the resources' start.
  std::uint64_t entry = 0;  // the directory (or, at the end, the data entry) an entry leads to
  for (int level = 0; level < 3; ++level) {
    std::uint64_t directory = 0;
    std::uint32_t named = 0, numbered = 0;
    if (!sections.OffsetOf(bytes, resourceRva + entry, 16, directory) || !bytes.Read16(directory + 12, named) ||
        !bytes.Read16(directory + 14, numbered)) {
      return false;
    }
    bool found = false;
    for (std::uint32_t i = 0; i < named + numbered && !found; ++i) {
      std::uint32_t name = 0, target = 0;
      std::uint64_t at = 0;
      if (!sections.OffsetOf(bytes, resourceRva + entry + 16 + 8ull * i, 8, at) || !bytes.Read32(at, name) ||
          !bytes.Read32(at + 4, target)) {
        return false;
      }
      if (level == 0) {
        found = name == kRcData;
      } else if (level == 1) {
        std::uint64_t text = 0;
        found = (name & kHighBit) && sections.OffsetOf(bytes, std::uint64_t{resourceRva} + (name & ~kHighBit), 2, text) &&
                IsName(bytes, text, kSelfMarkName);
      } else {
        found = true;  // the first language
      }
      // A directory below, except under a language, where the data entry is.
      if (found && ((target & kHighBit) != 0) != (level < 2)) return false;
      if (found) entry = target & ~kHighBit;
    }
    if (!found) return false;
  }
  // The data entry: the resource's image address and size.
  std::uint64_t data = 0, at = 0;
  std::uint32_t dataRva = 0, dataSize = 0;
  if (!sections.OffsetOf(bytes, resourceRva + entry, 16, data) || !bytes.Read32(data, dataRva) ||
      !bytes.Read32(data + 4, dataSize) || !sections.OffsetOf(bytes, dataRva, dataSize, at)) {
    return false;
  }
  return IsSelfMark(std::string(reinterpret_cast<const char*>(bytes.At(at)), dataSize));
}
