#pragma once
// The example game (examples/game) packed into an app package for tests that run the shell on
// it: pointed at a gate (its update check and content host below it), optionally changed first.

#include <filesystem>
#include <functional>
#include <string>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"

namespace rook::testing {

// Writes `apk` and answers it. `gate` is the gate's base URL; empty keeps the project's own.
inline std::filesystem::path PackExampleGame(const std::filesystem::path& apk, const std::string& gate = "",
                                             const std::function<void(pack::ContentProject&)>& change = {}) {
    auto project = pack::ContentProject::Read(std::filesystem::path(ROOK_SOURCE_DIR) / "examples" / "game");
    if (!gate.empty())
        project.configServer = R"({"Develop":{"Gate":")" + gate + R"(","Hotupdate":")" + gate + R"(/cdn"}})";
    if (change) change(project);
    pack::PackOutput::WritePackage(pack::ContentPacker(project, "Android").Run(), apk);
    return apk;
}

}  // namespace rook::testing
