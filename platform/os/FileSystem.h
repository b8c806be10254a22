#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qt {

// File status, folder creation, folder listing and whole-file replacement on UTF-8 paths.

// Whether the status of path can be queried (a file, a folder or anything else that exists).
bool PathExists(const std::string& path);

// Creates the last level of path; false when it could not be created.
bool CreateFolder(const std::string& path);

// Makes sure the folder exists: creates it, and any missing folder above it, when its status
// cannot be queried.
void EnsureFolderExists(const std::string& path);

// Size in bytes of a regular file, or -1 when path is missing or not a regular file.
long long RegularFileSize(const std::string& path);

// Writes bytes to a new file beside path, then renames it over path: path holds either its old
// contents or all of bytes, whatever fails on the way (a full disk, a killed process). False, with
// path untouched and the new file removed, when a step fails.
bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

// Every entry name of the folder, "." and ".." included, in the order the system lists them;
// empty when the folder cannot be listed.
std::vector<std::string> ListFolder(const std::string& path);

}  // namespace qt
