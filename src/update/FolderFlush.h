#pragma once
// Making the renames of an update durable. A file renamed into a folder survives a power loss
// only once that folder is flushed, and a folder made for the update only once the folder
// above it is. Flushing just these folders costs a few system calls each, where flushing the
// whole file system waits for every dirty page of every program.

#include <string>
#include <string_view>
#include <vector>

namespace rook {

// Free functions, not a class: an internal step of applying an update, not for scripts.
namespace FolderFlush {

// The folders that hold the files named by a version list ("name=md5=size" lines), each
// with every folder above it, relative to the content root ("" is the root itself), each
// once. Names that would leave the root are skipped: the list's reader refuses them too.
std::vector<std::string> ListedFolders(std::string_view versionList);

// Flushes each of `folders` below `root`. A folder that does not exist is skipped: its
// files are the package's. Answers one text per folder that could not be flushed.
std::vector<std::string> Flush(const std::string& root, const std::vector<std::string>& folders);

}  // namespace FolderFlush
}  // namespace rook
