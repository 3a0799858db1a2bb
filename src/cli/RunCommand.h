#pragma once
// `rook run`: the shell itself, on an app package or folder and a document folder.

#include <optional>
#include <string>
#include <vector>

namespace rook::cli {

struct RunSettings {
    std::string app;
    std::string doc;
    std::string data;  // device data folder; empty: beside the document folder
    std::string platform = "android";
    // The editor on the content project at `app`: its "Product" folder is the in-app root and
    // `platform` the editor's active build target. Without simulateUpdate the editor reads
    // content straight from there (the direct-read mode).
    bool editor = false;
    bool simulateUpdate = false;
    bool fast = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    bool logFile = false;
    // "NAME=VALUE" overrides of the package settings (appSettings.json), in order.
    std::vector<std::string> settings;
    // A Lua file to run in the environment instead of the frame loop.
    std::string lua;
    // How the simulated SDK layer's start-up ends: "success", "failure" or "never",
    // optionally with ":" and a delay in seconds.
    // As on a phone, the SDK layer's start-up takes a moment: the launcher's first frame comes
    // before the layer's report.
    std::string sdk = "success:0.5";
    // A touch timeline (docs/gestures.md) played on the engine clock from the first frame.
    std::string touches;
    // Named calls of the SDK's native layer, "NAME[=ARG]@SECONDS", and clicks on shown
    // notifications, "ID@SECONDS", on the engine clock from the start.
    std::vector<std::string> sdkEvents;
    std::vector<std::string> notificationClicks;
    // Where the audio mix goes: a 16-bit stereo 48 kHz WAV file, complete once the run ends;
    // empty: rendered and dropped.
    std::string audioOut;
    // Pictures of the screen: the i-th file at the i-th time (game seconds), the rest at the end.
    std::vector<std::string> screenshots;
    std::vector<double> screenshotTimes;
};

// Reads the installed content (roots, search strategy, stage, gate configuration, versions),
// then boots the app as on a phone: the simulated SDK layer and notification plugin, and the
// first scene with the launcher's persistent object "Main" (the launcher and the network
// manager), the SDK object "SDK" (the SDK facade) and "NotifyMgr" (the notification manager). Runs frames until a limit, a quit request or SIGINT/SIGTERM. With `lua`, runs that file in the Lua
// environment instead and stops. Answers the process exit code: 1 when the installed content
// is broken or the Lua file fails.
int Run(const RunSettings& settings);

// The name of the first scene's persistent object, which carries the launcher.
inline constexpr const char* kPersistentObjectName = "Main";

}  // namespace rook::cli
