// Whether the clean-up may sweep an installation directory. The directory comes from a path in
// the registry, so a drive root, a share root, a relative path, one of the machine's shared
// folders, or any folder inside the Windows directory or a person's own folders must never be swept.
#pragma once

#include <string>
#include <vector>

#include "paths.h"

// A folder the clean-up must never sweep; with `below`, no folder inside it either (the Windows
// directory, a person's Desktop or Documents). Without it, a folder inside stays allowed (Program
// Files\numiDesk, a per-user application folder inside a profile).
struct RefusedPlace {
  std::string folder;
  bool below = false;
};

// The application-data folders of `profile`, its temporary folder, the places for per-user programs
// (AppData\Local\Programs, and Programs\Common, where the per-user copy of the Uninstaller lies), and
// its Start Menu with its Programs and Startup: refused themselves, whoever runs the clean-up; a
// per-user application's folder (AppData\Local\Programs\numiDesk), or a product's shortcut folder,
// inside them stays allowed.
std::vector<RefusedPlace> ProfileDataPlaces(const std::string& profile);

// A full path as the guard compares folders, name by name: the root first ("C:" or
// "\\SERVER\SHARE"), then each name. "\" and "/" separate, repeated separators count once, "."
// and ".." are resolved as Windows resolves them (never above the root), the trailing dots and
// spaces of a name are dropped, and ASCII letters are upper-cased (trail bytes of double-byte
// characters left alone). Empty when the path is no full path (see paths::IsFullPath), when a name is
// made of dots and spaces only (other than "." and ".."), which no folder is named, or when a name
// holds ":" (a stream of a folder, "Documents::$INDEX_ALLOCATION", which Windows opens as the folder).
std::vector<std::string> GuardNames(const std::string& path, paths::LeadByteTest isLead);

// GuardNames joined with "\" (a root alone as "C:\"); empty when they are.
std::string GuardForm(const std::string& path, paths::LeadByteTest isLead);

// How many names the deepest spelling of `path` has for the guard: its own and, for an
// administrative share, the drive path's. A refused place with more names can neither be that folder
// nor hold it, so it need not be compared to judge it.
std::size_t GuardDepth(const std::string& path, paths::LeadByteTest isLead);

// For an administrative share "\\server\X$\rest", the drive path "X:\rest" it stands for, so that
// a shared folder is recognised under that name too; any other path unchanged.
std::string DrivePathOfAdminShare(const std::string& path);

// The guard's verdict on an installation directory, and what decided it.
struct SweepVerdict {
  enum Reason {
    Allowed,
    NotFullPath,   // relative, or a device path
    Stream,        // a name holds ":": a stream, which Windows opens as the folder itself
    Root,          // a drive or share root, also one reached through an administrative share
    SharedFolder,  // one of the machine's shared folders; `folder` names the one it matched
    InsideSharedFolder,  // inside a refused place with `below`; `folder` names that place
    ShareOfThisMachine,  // a share path under one of the machine's names: `folder` names the share's root
  };
  Reason reason = NotFullPath;
  std::string folder;
};

// A refused place with its guard names, split once: the same places judge every path that is
// looked at, and splitting each place again for every path is most of a judgment's work.
struct GuardedPlace {
  RefusedPlace place;
  std::vector<std::string> names;  // GuardNames of its folder
  std::size_t depth = 0;           // GuardDepth of its folder
};

// The places split with `isLead`, which must be the lead-byte test of the paths they will judge.
std::vector<GuardedPlace> GuardPlaces(const std::vector<RefusedPlace>& places, paths::LeadByteTest isLead);

// `directory` is the installation directory as a normalized full path; `places` the machine's
// refused places, normalized the same way. Both are compared in their guard form, so another
// spelling of a refused folder (letter case, trailing dots and spaces, "..", "/") is refused too;
// a device path (\\?\, \\.\) is no full path and so refused as well.
SweepVerdict JudgeSweep(const std::string& directory, const std::vector<GuardedPlace>& places,
                        paths::LeadByteTest isLead);

// The same, for places not split yet (GuardPlaces of them).
SweepVerdict JudgeSweep(const std::string& directory, const std::vector<RefusedPlace>& places,
                        paths::LeadByteTest isLead);

// Whether `path` is a share path ("\\server\share\...") whose server is one of `machineNames`, the
// names this machine gives itself (compared without regard to ASCII case): any share under such a
// name is refused, whatever folder it shares (a person's Documents, a drive), since the folder is on
// this machine under its own path. No list of shares is read: a share path under any other server
// name (another machine, or this one under a name not in `machineNames`), or any other path, is
// Allowed here.
SweepVerdict JudgeShare(const std::string& path, const std::vector<std::string>& machineNames,
                        paths::LeadByteTest isLead);

// Where a folder lies, as far as the guard reads the refused places.
enum class FolderLocation {
  Unknown,  // no drive letter or share, a drive of another kind (a CD), or a drive not asked about
  Local,    // on a fixed or removable drive, or a RAM disk, of this machine
  Network,  // a share path, or a network drive
};

// Where each drive letter lies, as the system tells it (GetDriveTypeA), by its upper-case letter.
struct DriveLocations {
  FolderLocation letters[26] = {};  // 'A' first
};

// The drive letter of "X:\...", upper-cased; 0 for any other path.
char DriveLetterOf(const std::string& path);

// Where `path` lies: a share path on the network, "X:\..." where its drive lies.
FolderLocation LocationOf(const std::string& path, const DriveLocations& drives);

// Whether the guard opens the refused place `place`, to compare it also by the folder it leads to,
// when it judges `directory`: always, but where the directory lies on a local drive and the place on
// the network. Such a place is compared as written: the directory is swept only when its final path
// is its own path, on the local drive, and the final path of a place on the network is on the network
// as well, so no place there can be that folder or hold it. Opening it could wait for a server that
// cannot be reached.
bool OpensPlace(const std::string& directory, const std::string& place, const DriveLocations& drives);

// The verdict as a line of the trace, naming the directory and what it matched; for an empty
// directory, that there is nothing to sweep.
std::string DescribeSweepVerdict(const SweepVerdict& verdict, const std::string& directory);

// The verdict on the folder that the installation directory really is, once opened: the path as
// written may pass the guard and still lead somewhere else.
struct FinalPathVerdict {
  enum Reason {
    Allowed,
    Link,         // the directory itself is a link (a reparse point)
    Refused,      // its final path is a folder the guard refuses; `guard` says which and why
    OtherFolder,  // its final path is not the folder that was judged (a link on the way to it)
  };
  Reason reason = Link;
  SweepVerdict guard;
};

// `directory` is the installation directory as judged, `finalPath` the folder that it opened as
// (paths::PathOfFinalName of its final path); both normalized as for JudgeSweep.
FinalPathVerdict JudgeFinalPath(bool isLink, const std::string& directory, const std::string& finalPath,
                                const std::vector<RefusedPlace>& places, paths::LeadByteTest isLead);

// A refusal as a line of the trace, naming the directory as written and the folder it leads to.
std::string DescribeFinalPathVerdict(const FinalPathVerdict& verdict, const std::string& directory,
                                     const std::string& finalPath);

// Whether JudgeSweep allows the directory.
bool MaySweep(const std::string& directory, const std::vector<GuardedPlace>& places, paths::LeadByteTest isLead);
bool MaySweep(const std::string& directory, const std::vector<RefusedPlace>& places,
              paths::LeadByteTest isLead);
