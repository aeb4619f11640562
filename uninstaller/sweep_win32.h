// The sweep of the installation directory: its plain files, retried until a deadline.
#pragma once

#include <string>

// Deletes every plain file matching `mask`, retrying each until 15 s after the sweep began.
// `folder` is the folder that the mask's directory really is (the held directory's final path):
// only a file that opens as a file of that folder has its attributes reset; a link is removed as a
// link, never followed.
void DeleteMatchingFiles(const std::string& mask, const std::string& folder);
