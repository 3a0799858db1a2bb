#pragma once
// `rook run`: the shell itself, on an app package or folder and a document folder.

#include <optional>
#include <string>

namespace rook::cli {

struct RunSettings {
    std::string app;
    std::string doc;
    std::string data;  // device data folder; empty: beside the document folder
    std::string platform = "android";
    bool fast = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    bool logFile = false;
};

// Boots the engine with the first scene and its persistent object and runs frames until a
// limit, a quit request or SIGINT/SIGTERM. Answers the process exit code.
int Run(const RunSettings& settings);

// The name of the first scene's persistent object, which carries the launcher.
inline constexpr const char* kPersistentObjectName = "Main";

}  // namespace rook::cli
