// The sweep of the installation directory: its plain files, retried until a deadline.
#pragma once

#include <string>

// Deletes every plain file matching `mask`, retrying each until 15 s after the sweep began.
void DeleteMatchingFiles(const std::string& mask);
