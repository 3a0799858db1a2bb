#pragma once
// `rook run`: the shell itself, on an app package or folder and a document folder.

#include <optional>
#include <string>
#include <vector>

namespace rook::cli {

// How `rook run` ended, as its process exit code.
enum class RunExit : int {
    Completed = 0,     // a quit, or the frame or time limit (after "Init" ran, if the boot got that far)
    Broken = 1,        // broken installation; a --lua file that fails; an output file not written
    Usage = 2,         // bad command line
    BootStopped = 3,   // the boot showed an alert and never reached "Init"
    BootLuaError = 4,  // the game's "Init" script raised a Lua error
    StrictError = 5,   // --strict: an error was logged
};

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
    // Answers for the hot-update screen's alerts, "KEY" or "KEY:N", used in order; once given,
    // an alert with none left ends the run.
    std::vector<std::string> answers;
    // Any error log line ends the run with RunExit::StrictError.
    bool strict = false;
    // "NAME=VALUE" overrides of the package settings (appSettings.json), in order.
    std::vector<std::string> settings;
    // A Lua file to run in the environment instead of the frame loop, with its arguments (as
    // `...` and the global `arg`). Without `app` and `doc` it runs on a built-in minimal app and
    // a temporary document folder, removed when the process ends.
    std::string lua;
    std::vector<std::string> luaArgs;
    // The log threshold: "trace", "debug", "info", "warning" or "error"; empty: "info", or
    // "warning" for a --lua file on its own. `quiet` is "error".
    std::string logLevel;
    bool quiet = false;
    // How log entries are printed on stderr: "text" (for a person) or "json" (one object a line).
    std::string logFormat = "text";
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
// environment instead and stops. Answers the process exit code, a RunExit; a bad setting
// throws std::invalid_argument (a usage error).
int Run(const RunSettings& settings);

// The name of the first scene's persistent object, which carries the launcher.
inline constexpr const char* kPersistentObjectName = "Main";

}  // namespace rook::cli
