#pragma once
// A working copy of a content project for a run on loopback: the example game's
// configServer.json names its gate and content host on fixed loopback ports; the copy names
// the ports the run's servers listen on instead, and carries the version it is packed at.

#include <filesystem>
#include <string>

namespace rook::cli {

struct LoopbackPorts {
    int gate = 0;
    int content = 0;
};

// Replaces `to` with a copy of `source` whose version.txt holds `version` and whose
// configServer.json names `ports`. Raises std::filesystem::filesystem_error or
// std::runtime_error naming the file.
std::filesystem::path CopyProject(const std::filesystem::path& source, const std::filesystem::path& to,
                                  const std::string& version, const LoopbackPorts& ports);

}  // namespace rook::cli
