// The sweep guard's Windows half: the machine's shared folders, which a clean-up must never sweep.
#pragma once

#include <string>
#include <vector>

// Windows, System32 and its aliases, Program Files and Common Files of both views, every user's
// profile folders, the public profile, and the temporary folders; each as a comparable path.
std::vector<std::string> SharedFolders();

// The installation directory may be swept only when it is a full path of its own, not a root
// and not one of the machine's shared folders. The verdict goes to the trace.
bool MaySweepInstallationDirectory(const std::string& installationDirectory);
