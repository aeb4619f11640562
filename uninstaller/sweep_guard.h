// Whether the clean-up may sweep an installation directory. The directory comes from a path in
// the registry, so a drive root, a share root, a relative path or one of the machine's shared
// folders must never be swept.
#pragma once

#include <string>
#include <vector>

#include "paths.h"

// The path without its trailing backslashes (character-aware).
std::string WithoutTrailingBackslashes(std::string path, paths::LeadByteTest isLead);

// "X:\..." or "\\server\share\..." (a device path such as \\?\ or \\.\ is none).
bool IsFullPath(const std::string& path);

// A full path that names a drive root ("X:\") or a share root ("\\server\share").
bool IsRootPath(const std::string& path, paths::LeadByteTest isLead);

// Equal as paths: ASCII letters compared without case (trail bytes of double-byte characters
// exactly), trailing backslashes ignored.
bool SamePath(const std::string& a, const std::string& b, paths::LeadByteTest isLead);

// For an administrative share "\\server\X$\rest", the drive path "X:\rest" it stands for, so that
// a shared folder is recognised under that name too; any other path unchanged.
std::string DrivePathOfAdminShare(const std::string& path);

// The guard's verdict on an installation directory, and what decided it.
struct SweepVerdict {
  enum Reason {
    Allowed,
    NotFullPath,   // relative, or a device path
    Root,          // a drive or share root, also one reached through an administrative share
    SharedFolder,  // one of the machine's shared folders; `folder` names the one it matched
  };
  Reason reason = NotFullPath;
  std::string folder;
};

// `directory` is the installation directory as a normalized full path; `sharedFolders` the
// machine's well-known folders, normalized the same way.
SweepVerdict JudgeSweep(const std::string& directory, const std::vector<std::string>& sharedFolders,
                        paths::LeadByteTest isLead);

// The verdict as a line of the trace, naming the directory and what it matched; for an empty
// directory, that there is nothing to sweep.
std::string DescribeSweepVerdict(const SweepVerdict& verdict, const std::string& directory);

// The DOS path that a final path name stands for: "\\?\C:\x" gives "C:\x", "\\?\UNC\srv\share\x"
// gives "\\srv\share\x"; any other text unchanged.
std::string PathOfFinalName(const std::string& finalName);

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
// (PathOfFinalName of its final path); both normalized as for JudgeSweep.
FinalPathVerdict JudgeFinalPath(bool isLink, const std::string& directory, const std::string& finalPath,
                                const std::vector<std::string>& sharedFolders, paths::LeadByteTest isLead);

// A refusal as a line of the trace, naming the directory as written and the folder it leads to.
std::string DescribeFinalPathVerdict(const FinalPathVerdict& verdict, const std::string& directory,
                                     const std::string& finalPath);

bool MaySweep(const std::string& directory, const std::vector<std::string>& sharedFolders,
              paths::LeadByteTest isLead);
