#include "sweep_guard.h"

#include <algorithm>
#include <string_view>

using paths::FoldCase;
using paths::IsFullPath;
using paths::IsRootPath;
using paths::SamePath;
using paths::ShareRootLength;
using paths::StartsDoubleByte;
using paths::UpperAscii;

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }


// A path split as the guard compares it: its root and names, as pieces of the path read where they
// stand (letter case as written; `Folded` and `SameNames` compare them upper-cased). A judgment
// splits a path several times, so nothing is copied. The path must outlive the split.
class GuardSplit {
 public:
  // False when `path` is no full path, or a name holds ":" or nothing but dots and spaces.
  bool Split(const std::string& path, paths::LeadByteTest isLead);

  std::size_t size() const { return pieces_.size(); }
  std::string_view operator[](std::size_t i) const { return path_.substr(pieces_[i].start, pieces_[i].length); }
  // The root or name `i` as the guard compares it: ASCII letters upper-cased.
  std::string Folded(std::size_t i, paths::LeadByteTest isLead) const {
    return FoldCase(std::string((*this)[i]), isLead);
  }

 private:
  struct Piece {
    std::size_t start;
    std::size_t length;
  };
  bool TakeName(std::size_t start, std::size_t end, std::size_t trimmed);
  bool AddNames(std::size_t from, paths::LeadByteTest isLead);

  std::string_view path_;
  std::vector<Piece> pieces_;
};

bool GuardSplit::Split(const std::string& path, paths::LeadByteTest isLead) {
  pieces_.clear();
  if (!IsFullPath(path)) return false;
  std::size_t rootLength = ShareRootLength(path);
  if (rootLength == 0) rootLength = 2;  // "X:"
  path_ = path;
  // Room for the names of most paths at once, rather than growing name by name.
  pieces_.reserve(16);
  pieces_.push_back(Piece{0, rootLength});
  return AddNames(rootLength, isLead);
}

// Takes the name that stands at [start, end) onto the pieces, which hold the root and the names
// before it: "." stays, ".." goes up (never above the root), and the name goes in without its
// trailing dots and spaces (`trimmed` is its length without them). False when nothing is left of a
// name but dots and spaces.
bool GuardSplit::TakeName(std::size_t start, std::size_t end, std::size_t trimmed) {
  const std::string_view name = path_.substr(start, end - start);
  if (name == "..") {
    if (pieces_.size() > 1) pieces_.pop_back();
  } else if (!name.empty() && name != ".") {
    if (trimmed == 0) return false;
    pieces_.push_back(Piece{start, trimmed});
  }
  return true;
}

// The names behind the root (which ends at `from`), resolved onto the pieces. A trail byte is never
// taken for a separator, a dot, a space or ":". False when a name holds ":".
bool GuardSplit::AddNames(std::size_t from, paths::LeadByteTest isLead) {
  const std::string_view rest = path_;
  std::size_t start = from;  // where the name being read begins
  std::size_t trimmed = 0;   // its length so far without trailing dots and spaces
  for (std::size_t i = from; i < rest.size();) {
    if (StartsDoubleByte(rest[i], isLead) && i + 1 < rest.size()) {
      i += 2;  // a double-byte character, whatever its trail byte
      trimmed = i - start;
      continue;
    }
    switch (rest[i]) {
      case ':':
        // "Documents::$INDEX_ALLOCATION" or "numiDesk:data" names a stream: another name for the
        // guard, and still the folder to Windows.
        return false;
      case '\\':
      case '/':
        if (!TakeName(start, i, trimmed)) return false;
        start = i + 1;
        trimmed = 0;
        break;
      case '.':
      case ' ':
        break;  // dropped when nothing else follows in the name
      default:
        trimmed = i + 1 - start;
    }
    ++i;
  }
  return TakeName(start, rest.size(), trimmed);
}

// Whether `written`, upper-cased as FoldCase does, is `folded`.
bool SameFolded(std::string_view written, const std::string& folded, paths::LeadByteTest isLead) {
  if (written.size() != folded.size()) return false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (StartsDoubleByte(written[i], isLead) && i + 1 < written.size()) {
      if (written[i] != folded[i] || written[i + 1] != folded[i + 1]) return false;
      ++i;
      continue;
    }
    if (UpperAscii(written[i]) != folded[i]) return false;
  }
  return true;
}

// Whether the split names are `names` (guard names, upper-cased), or (`orBelow`) begin with them.
bool SameNames(const GuardSplit& split, const std::vector<std::string>& names, bool orBelow,
               paths::LeadByteTest isLead) {
  if (names.empty() || split.size() < names.size() || (!orBelow && split.size() != names.size())) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!SameFolded(split[i], names[i], isLead)) return false;
  }
  return true;
}

// For an administrative share "\\server\X$\rest": the length of its root "\\server\X$"; 0 for any
// other path.
std::size_t AdminShareRootLength(const std::string& path) {
  const std::size_t share = ShareRootLength(path);
  if (share == 0) return 0;
  const std::size_t serverEnd = path.find('\\', 2);
  const std::string_view shareName = std::string_view(path).substr(serverEnd + 1, share - serverEnd - 1);
  if (shareName.size() != 2 || !IsLetter(shareName[0]) || shareName[1] != '$') return 0;
  return share;
}

}  // namespace

std::string DrivePathOfAdminShare(const std::string& path) {
  const std::size_t share = AdminShareRootLength(path);
  if (share == 0) return path;
  const std::string rest = path.substr(share);  // "" or "\..."
  return std::string(1, path[share - 2]) + ":" + (rest.empty() ? "\\" : rest);
}

std::vector<std::string> GuardNames(const std::string& path, paths::LeadByteTest isLead) {
  GuardSplit split;
  if (!split.Split(path, isLead)) return {};
  std::vector<std::string> names;
  names.reserve(split.size());
  for (std::size_t i = 0; i < split.size(); ++i) names.push_back(split.Folded(i, isLead));
  return names;
}

std::size_t GuardDepth(const std::string& path, paths::LeadByteTest isLead) {
  GuardSplit split;
  const std::size_t depth = split.Split(path, isLead) ? split.size() : 0;
  // Any other path is the only spelling of its folder.
  if (AdminShareRootLength(path) == 0) return depth;
  return std::max(depth, split.Split(DrivePathOfAdminShare(path), isLead) ? split.size() : 0);
}

std::string GuardForm(const std::string& path, paths::LeadByteTest isLead) {
  std::string form;
  GuardSplit split;
  if (!split.Split(path, isLead)) return form;
  for (std::size_t i = 0; i < split.size(); ++i) {
    if (!form.empty()) form += '\\';
    form += split.Folded(i, isLead);
  }
  if (split.size() == 1) form += '\\';  // a root keeps its backslash
  return form;
}

std::vector<GuardedPlace> GuardPlaces(const std::vector<RefusedPlace>& places, paths::LeadByteTest isLead) {
  std::vector<GuardedPlace> guarded;
  guarded.reserve(places.size());
  for (const RefusedPlace& place : places) {
    guarded.push_back(GuardedPlace{place, GuardNames(place.folder, isLead), GuardDepth(place.folder, isLead)});
  }
  return guarded;
}

SweepVerdict JudgeSweep(const std::string& directory, const std::vector<GuardedPlace>& places,
                        paths::LeadByteTest isLead) {
  if (!IsFullPath(directory)) return SweepVerdict{SweepVerdict::NotFullPath, std::string()};
  if (IsRootPath(directory, isLead)) return SweepVerdict{SweepVerdict::Root, directory};
  // Read character by character only where some byte is ":" (which may be a trail byte).
  if (directory.find(':', 2) != std::string::npos) {
    for (std::size_t i = 2; i < directory.size(); i += StartsDoubleByte(directory[i], isLead) ? 2 : 1) {
      if (directory[i] == ':') return SweepVerdict{SweepVerdict::Stream, std::string()};
    }
  }
  // A folder reached through an administrative share is the folder on that drive. Any other path
  // is the only spelling of its folder.
  const bool adminShare = AdminShareRootLength(directory) != 0;
  const std::string local = adminShare ? DrivePathOfAdminShare(directory) : std::string();
  if (adminShare && IsRootPath(local, isLead)) return SweepVerdict{SweepVerdict::Root, local};
  // Each spelling name by name; ".." may lead up to a root.
  GuardSplit spellings[2];
  const std::size_t count = adminShare ? 2 : 1;
  for (std::size_t i = 0; i < count; ++i) {
    GuardSplit& names = spellings[i];
    if (!names.Split(i == 0 ? directory : local, isLead)) return SweepVerdict{SweepVerdict::NotFullPath, std::string()};
    if (names.size() == 1) return SweepVerdict{SweepVerdict::Root, names.Folded(0, isLead) + "\\"};
  }
  // The nearest refused place names the verdict: the folder itself before a folder it is inside,
  // System32 before the Windows directory.
  SweepVerdict verdict{SweepVerdict::Allowed, std::string()};
  std::size_t nearest = 0;  // how many names the place that decided has
  for (const GuardedPlace& guarded : places) {
    const std::vector<std::string>& refused = guarded.names;
    if (refused.size() <= nearest) continue;
    for (std::size_t i = 0; i < count; ++i) {
      if (SameNames(spellings[i], refused, false, isLead)) {
        verdict = SweepVerdict{SweepVerdict::SharedFolder, guarded.place.folder};
      } else if (guarded.place.below && SameNames(spellings[i], refused, true, isLead)) {
        verdict = SweepVerdict{SweepVerdict::InsideSharedFolder, guarded.place.folder};
      } else {
        continue;
      }
      nearest = refused.size();
      break;
    }
  }
  return verdict;
}

SweepVerdict JudgeSweep(const std::string& directory, const std::vector<RefusedPlace>& places,
                        paths::LeadByteTest isLead) {
  return JudgeSweep(directory, GuardPlaces(places, isLead), isLead);
}

SweepVerdict JudgeShare(const std::string& path, const std::vector<std::string>& machineNames,
                        paths::LeadByteTest isLead) {
  const std::vector<std::string> names = GuardNames(path, isLead);
  const std::size_t root = ShareRootLength(path);
  if (names.empty() || root == 0) return SweepVerdict{SweepVerdict::Allowed, std::string()};
  // The root as GuardNames gives it: "\\SERVER\SHARE", ASCII letters upper-cased.
  const std::string server = names.front().substr(2, names.front().find('\\', 2) - 2);
  for (const std::string& name : machineNames) {
    if (!name.empty() && FoldCase(name, isLead) == server) {
      return SweepVerdict{SweepVerdict::ShareOfThisMachine, path.substr(0, root)};
    }
  }
  return SweepVerdict{SweepVerdict::Allowed, std::string()};
}

char DriveLetterOf(const std::string& path) {
  if (path.size() < 3 || !IsLetter(path[0]) || path[1] != ':' || path[2] != '\\') return 0;
  return UpperAscii(path[0]);
}

FolderLocation LocationOf(const std::string& path, const DriveLocations& drives) {
  if (paths::IsSharePath(path)) return FolderLocation::Network;
  const char letter = DriveLetterOf(path);
  return letter == 0 ? FolderLocation::Unknown : drives.letters[letter - 'A'];
}

bool OpensPlace(const std::string& directory, const std::string& place, const DriveLocations& drives) {
  return LocationOf(directory, drives) != FolderLocation::Local || LocationOf(place, drives) != FolderLocation::Network;
}

std::string DescribeSweepVerdict(const SweepVerdict& verdict, const std::string& directory) {
  if (directory.empty()) return "sweep guard: no installation directory, nothing to sweep";
  const std::string quoted = "\"" + directory + "\"";
  switch (verdict.reason) {
    case SweepVerdict::Allowed:
      return "sweep guard: " + quoted + " may be swept";
    case SweepVerdict::NotFullPath:
      return "sweep guard: refused " + quoted + ": not a full path";
    case SweepVerdict::Stream:
      return "sweep guard: refused " + quoted + ": a name with \":\" names a stream, which Windows opens as the folder";
    case SweepVerdict::Root:
      return "sweep guard: refused " + quoted + ": the root \"" + verdict.folder + "\"";
    case SweepVerdict::SharedFolder:
      return "sweep guard: refused " + quoted + ": the shared folder \"" + verdict.folder + "\"";
    case SweepVerdict::InsideSharedFolder:
      return "sweep guard: refused " + quoted + ": inside the shared folder \"" + verdict.folder + "\"";
    case SweepVerdict::ShareOfThisMachine:
      return "sweep guard: refused " + quoted + ": on the share \"" + verdict.folder +
             "\" of this machine, whose folder is here under its own path";
  }
  return std::string();
}

FinalPathVerdict JudgeFinalPath(bool isLink, const std::string& directory, const std::string& finalPath,
                                const std::vector<RefusedPlace>& places, paths::LeadByteTest isLead) {
  if (isLink) return FinalPathVerdict{FinalPathVerdict::Link, SweepVerdict{}};
  const SweepVerdict guard = JudgeSweep(finalPath, places, isLead);
  if (guard.reason != SweepVerdict::Allowed) return FinalPathVerdict{FinalPathVerdict::Refused, guard};
  if (!SamePath(directory, finalPath, isLead)) return FinalPathVerdict{FinalPathVerdict::OtherFolder, guard};
  return FinalPathVerdict{FinalPathVerdict::Allowed, guard};
}

std::string DescribeFinalPathVerdict(const FinalPathVerdict& verdict, const std::string& directory,
                                     const std::string& finalPath) {
  const std::string refused = "sweep guard: refused \"" + directory + "\": ";
  const std::string target = "\"" + finalPath + "\"";
  switch (verdict.reason) {
    case FinalPathVerdict::Allowed:
      return DescribeSweepVerdict(verdict.guard, directory);
    case FinalPathVerdict::Link:
      return refused + "a link to " + target;
    case FinalPathVerdict::Refused:
      switch (verdict.guard.reason) {
        case SweepVerdict::Root:
          return refused + "it leads to " + target + ", the root \"" + verdict.guard.folder + "\"";
        case SweepVerdict::SharedFolder:
          return refused + "it leads to " + target + ", the shared folder \"" + verdict.guard.folder + "\"";
        case SweepVerdict::InsideSharedFolder:
          return refused + "it leads to " + target + ", inside the shared folder \"" + verdict.guard.folder + "\"";
        case SweepVerdict::ShareOfThisMachine:
          return refused + "it leads to " + target + ", on the share \"" + verdict.guard.folder + "\" of this machine";
        default:
          return refused + "it leads to " + target + ", not a full path";
      }
    case FinalPathVerdict::OtherFolder:
      return refused + "it leads to " + target + ", another folder";
  }
  return std::string();
}

bool MaySweep(const std::string& directory, const std::vector<GuardedPlace>& places, paths::LeadByteTest isLead) {
  return JudgeSweep(directory, places, isLead).reason == SweepVerdict::Allowed;
}

bool MaySweep(const std::string& directory, const std::vector<RefusedPlace>& places,
              paths::LeadByteTest isLead) {
  return MaySweep(directory, GuardPlaces(places, isLead), isLead);
}

std::vector<RefusedPlace> ProfileDataPlaces(const std::string& profile) {
  static const char* const kNames[] = {
      "AppData",
      "AppData\\Local",
      "AppData\\Local\\Programs",
      "AppData\\Local\\Programs\\Common",
      "AppData\\LocalLow",
      "AppData\\Roaming",
      "AppData\\Local\\Temp",
      "AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
      "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
      "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
  };
  std::vector<RefusedPlace> places;
  for (const char* name : kNames) places.push_back(RefusedPlace{profile + "\\" + name, false});
  return places;
}
