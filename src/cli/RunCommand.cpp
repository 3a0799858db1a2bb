#include "cli/RunCommand.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <lua.hpp>

#include "app/AppSettings.h"
#include "app/BootProgress.h"
#include "app/Main.h"
#include "cli/Commands.h"
#include "cli/HotUpdateTerminal.h"
#include "cli/LogPrinter.h"
#include "cli/Screenshots.h"
#include "lua/LuaModule.h"
#include "net/NetworkManager.h"
#include "platform/android/NotificationPlugin.h"
#include "platform/android/SimulatedSdk.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/headless/NullAudioOutput.h"
#include "platform/engine/audio/headless/WavFileOutput.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/assets/Resources.h"
#include "platform/engine/scene/SceneManager.h"
#include "platform/engine/time/Time.h"
#include "platform/gesture/TouchTimeline.h"
#include "platform/render/UIImages.h"
#include "platform/ui/UIPackage.h"
#include "resources/KResourceModule.h"
#include "sdk/InitSdk.h"
#include "sdk/NotifyMgr.h"
#include "update/ContentBoot.h"
#include "update/GateConfig.h"
#include "util/GlitchmoorTool.h"
#include "util/Log.h"

namespace rook::cli {
namespace {

using namespace rook::engine;

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int sig) { gStopSignal = sig; }

const char* ReasonText(StopReason r) {
    switch (r) {
        case StopReason::Frames: return "frame limit";
        case StopReason::GameTime: return "game-time limit";
        case StopReason::RealTime: return "time limit";
        case StopReason::Predicate: return "signal";
        case StopReason::Quit: return "quit";
    }
    return "?";
}

// The editor runs on a desktop; a phone target is built from the editor of this host.
RuntimePlatform EditorOf(RuntimePlatform target) {
    switch (target) {
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor: return RuntimePlatform::WindowsEditor;
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::OSXEditor: return RuntimePlatform::OSXEditor;
        default: return RuntimePlatform::LinuxEditor;
    }
}

const char* BuildTargetOf(RuntimePlatform target) {
    switch (target) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "iOS";
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor: return "StandaloneWindows64";
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::OSXEditor: return "StandaloneOSX";
        default: return "StandaloneLinux64";
    }
}

void ApplySettings(const RunSettings& s) {
    // Platform names are taken in any case, as `rook pack` takes them ("Android", "android").
    std::string name = s.platform;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto platform = Platform::Parse(name);
    if (!platform) throw std::invalid_argument("unknown platform \"" + s.platform + "\"");
    Platform::Set(*platform);
    namespace fs = std::filesystem;
    if (s.app.empty()) throw std::invalid_argument("--app is required");
    std::error_code ec;
    if (!fs::exists(s.app, ec)) throw std::invalid_argument("app content not found: " + s.app);
    const std::string app = fs::absolute(s.app).lexically_normal().string();
    if (s.editor) {
        const fs::path product = fs::path(app) / KResourceModule::ProductRelPath;
        if (!fs::is_directory(product, ec))
            throw std::invalid_argument("--editor needs a content project with a Product folder: " + product.string());
        Platform::Set(EditorOf(*platform));
        KResourceModule::SetEditorProject(app, BuildTargetOf(*platform));
        Platform::SetInAppPath(product.string());
    } else {
        Platform::SetInAppPath(app);
    }
    if (s.doc.empty()) throw std::invalid_argument("--doc is required");
    fs::create_directories(s.doc, ec);
    if (ec) throw std::invalid_argument("cannot create document folder " + s.doc + ": " + ec.message());
    Platform::SetPersistentDataPath(fs::absolute(s.doc).lexically_normal().string());
    if (!s.data.empty()) Platform::SetDeviceDataPath(fs::absolute(s.data).lexically_normal().string());
}

// Adds a traceback to a Lua error while its stack is still there.
int WithTraceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    luaL_traceback(L, L, message ? message : luaL_tolstring(L, 1, nullptr), 1);
    return 1;
}

// Runs the file in the shell's environment with its arguments; a Lua error is the failure of
// the run. os.exit ends the process with its own code.
int RunLuaFile(const std::string& file, const std::vector<std::string>& args) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("rook run --lua: cannot read {0}", file);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string chunk = text.str();
    int code = 0;
    try {
        lua_State* L = LuaModule::Instance().luaEnv().state();
        const int top = lua_gettop(L);
        // As the stand-alone interpreter does: arg[0] the script, arg[1..n] its arguments.
        lua_createtable(L, static_cast<int>(args.size()), 1);
        lua_pushstring(L, file.c_str());
        lua_rawseti(L, -2, 0);
        for (size_t i = 0; i < args.size(); ++i) {
            lua_pushlstring(L, args[i].data(), args[i].size());
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        lua_setglobal(L, "arg");
        lua_pushcfunction(L, &WithTraceback);
        // Text only: a binary chunk is not verified by Lua.
        int status = luaL_loadbufferx(L, chunk.data(), chunk.size(), ("@" + file).c_str(), "t");
        if (status == LUA_OK) {
            for (const auto& a : args) lua_pushlstring(L, a.data(), a.size());
            status = lua_pcall(L, static_cast<int>(args.size()), 0, top + 1);
        }
        if (status != LUA_OK) {
            const char* message = lua_tostring(L, -1);
            Log::Error("rook run --lua: {0}", std::string(message ? message : "a Lua error with no message"));
            code = 1;
        }
        lua_settop(L, top);
    } catch (const std::exception& e) {
        Log::Error("rook run --lua: {0}", e.what());
        code = 1;
    }
    Engine::Shutdown();
    return code;
}

// The app and document folder of a --lua file run on its own: a temporary folder with the
// least installed content the shell boots from, removed when the process ends (os.exit too).
std::string gScratch;

void RemoveScratch() {
    if (gScratch.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(gScratch, ec);
    gScratch.clear();
}

RunSettings WithScratchApp(RunSettings s) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "rook-lua-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for --lua");
    gScratch = pattern;
    static const bool registered = std::atexit(&RemoveScratch) == 0;
    (void)registered;
    const fs::path app = fs::path(pattern) / "app";
    fs::create_directories(app);
    std::ofstream(app / "stage") << "Develop\n";
    std::ofstream(app / "version.txt") << "1.0.0\n";
    // Nothing listens there: a script on its own reaches no server unless it names one.
    std::ofstream(app / "configServer.json") << R"({"Develop":{"Gate":"http://127.0.0.1:9","Hotupdate":"http://127.0.0.1:9"}})";
    if (s.app.empty()) s.app = app.string();
    if (s.doc.empty()) s.doc = (fs::path(pattern) / "doc").string();
    return s;
}

std::optional<LogLevel> LevelNamed(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, LogLevel> kLevels[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug},     {"info", LogLevel::Info},
        {"warning", LogLevel::Warning}, {"warn", LogLevel::Warning}, {"error", LogLevel::Error},
    };
    for (const auto& [n, level] : kLevels)
        if (name == n) return level;
    return std::nullopt;
}

// The SDK layer as the package's stage and settings build it, ending its start-up as asked.
android::SimulatedSdkSettings SdkSettings(const RunSettings& s) {
    android::SimulatedSdkSettings settings;
    settings.sdkObject = std::string(InitSdk::SdkObjectName);
    settings.stage = GateConfig::GetStage();
    settings.appKey = AppSettings::Current().sdkAppKey;
    android::SimulatedSdk::ParseBehaviour(s.sdk, settings);
    return settings;
}

// Completes the --audio-out file at the end of a run; a file that cannot be completed fails
// the run.
int FinishAudio(const RunSettings& s, int code) {
    if (s.audioOut.empty()) return code;
    auto out = engine::AudioMixer::Instance().SetOutput(nullptr);
    auto* file = dynamic_cast<engine::WavFileOutput*>(out.get());
    if (!file) return code;
    const double seconds = static_cast<double>(file->framesWritten()) / engine::AudioMixer::kMixRate;
    std::string error;
    if (!file->Close(error)) {
        Log::Error("rook run: {0}", error);
        return 1;
    }
    Log::Info("rook run: wrote {0:0.00}s of audio to {1}", seconds, s.audioOut);
    return code;
}

// The exit code of a run that got to the frame loop and stopped.
RunExit BootOutcome(bool strictErrorSeen, bool alertShown) {
    if (strictErrorSeen) return RunExit::StrictError;
    switch (BootProgress::initState) {
        case BootProgress::InitState::Ran: return RunExit::Completed;
        case BootProgress::InitState::Failed: return RunExit::BootLuaError;
        case BootProgress::InitState::NotReached: break;
    }
    // Stopped mid-boot with nothing gone wrong (a short --frames run) is still a run that ended.
    return alertShown ? RunExit::BootStopped : RunExit::Completed;
}

const char* OutcomeText(RunExit code) {
    switch (code) {
        case RunExit::Completed: return "completed";
        case RunExit::Broken: return "broken installation";
        case RunExit::Usage: return "usage error";
        case RunExit::BootStopped: return "the boot stopped at an alert before \"Init\"";
        case RunExit::BootLuaError: return "a Lua error in \"Init\"";
        case RunExit::StrictError: return "an error was logged (--strict)";
    }
    return "?";
}

// Range checks whose message says plainly what a number may be ("--frames: a whole number from
// 1 to 1000000000, not 0").
CLI::Validator WholeNumberIn(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            long long value = 0;
            size_t used = 0;
            try {
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size() || value < low || value > high)
                return "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not " + text;
            return {};
        },
        "");
}

CLI::Validator NumberIn(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            double value = 0;
            size_t used = 0;
            try {
                value = std::stod(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size() || !(value >= static_cast<double>(low) && value <= static_cast<double>(high)))
                return "a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not " + text;
            return {};
        },
        "");
}

}  // namespace

int Run(const RunSettings& given) {
    if (!given.luaArgs.empty() && given.lua.empty())
        throw std::invalid_argument("arguments are for a --lua file: " + given.luaArgs.front());
    const bool luaAlone = !given.lua.empty() && given.app.empty() && given.doc.empty();
    const RunSettings s = luaAlone ? WithScratchApp(given) : given;
    if (!s.logLevel.empty() || s.quiet || luaAlone) {
        auto level = s.quiet ? std::optional(LogLevel::Error)
                     : s.logLevel.empty() ? std::optional(LogLevel::Warning)
                                          : LevelNamed(s.logLevel);
        if (!level)
            throw std::invalid_argument("--log-level: expected trace, debug, info, warning or error, not \"" +
                                        s.logLevel.substr(0, 64) + "\"");
        Log::LogLevel = *level;
    }
    // Every log entry goes to stderr, once, through this printer; stdout is left to what the
    // run produces (a --lua file's print, the demo's summary). On its own, a --lua chunk's
    // output is all there is: the native layer's info lines are dropped while it runs, unless
    // a log level was asked for.
    const auto format = LogPrinter::ParseFormat(s.logFormat);
    LogPrinter printer(STDERR_FILENO, format, isatty(STDERR_FILENO) == 1);
    printer.AttachConsole(luaAlone && s.logLevel.empty());
    ApplySettings(s);
    // A bad --sdk text is a usage error, found before anything runs.
    android::SimulatedSdkSettings probe;
    android::SimulatedSdk::ParseBehaviour(s.sdk, probe);
    // So is a bad touch timeline: it is read whole before the game starts.
    std::optional<gesture::TouchTimelinePlayer> touches;
    if (!s.touches.empty()) {
        try {
            touches.emplace(gesture::TouchTimeline::Load(s.touches));
        } catch (const gesture::TouchTimelineError& e) {
            throw std::invalid_argument(std::string("--touches: ") + e.what());
        }
    }
    // So are the SDK events and notification clicks; what they name is checked when due.
    std::vector<android::TimedSdkEvent> sdkEvents;
    std::vector<android::TimedClick> clicks;
    try {
        for (const auto& text : s.sdkEvents) sdkEvents.push_back(android::SimulatedSdk::ParseTimedEvent(text));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--sdk-event: ") + e.what());
    }
    try {
        for (const auto& text : s.notificationClicks) clicks.push_back(android::NotificationPlugin::ParseTimedClick(text));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--click-notification: ") + e.what());
    }
    std::vector<HotUpdateTerminal::Answer> answers;
    for (const auto& text : s.answers) answers.push_back(HotUpdateTerminal::ParseAnswer(text));
    // The mix's backend is chosen here, once: the WAV writer of --audio-out, else nothing. A
    // file that cannot be made is a usage error, found before anything runs.
    std::unique_ptr<engine::WavFileOutput> audioFile;
    if (!s.audioOut.empty()) {
        std::string error;
        audioFile = engine::WavFileOutput::Open(s.audioOut, error);
        if (!audioFile) throw std::invalid_argument("--audio-out: " + error);
    }
    Screenshots screenshots(s.screenshots, s.screenshotTimes);
    struct MixOutput {
        explicit MixOutput(std::unique_ptr<engine::AudioOutput> out) {
            engine::AudioMixer::Instance().SetOutput(out ? std::move(out) : std::make_unique<engine::NullAudioOutput>());
        }
        // Whatever way the run ends, the mixer lets go of the file; only Finish keeps it.
        ~MixOutput() { engine::AudioMixer::Instance().SetOutput(nullptr); }
    } mixOutput(std::move(audioFile));
    Engine::SetClockMode(s.fast ? ClockMode::Virtual : ClockMode::Real);
    if (s.logFile) Log::SetIsLogFile(true);
    Log::Info("rook run: app {0}", Platform::InAppPath());
    Log::Info("rook run: document folder {0}, device data {1}", Platform::PersistentDataPath(), Platform::DeviceDataPath());
    Log::Info("rook run: platform {0}, clock {1}", Platform::Name(Platform::Current()), s.fast ? "virtual (fast)" : "real");
    try {
        ContentBoot::Prepare(s.simulateUpdate);
    } catch (const std::exception& e) {
        // A script tried on the shell's face needs no content; the game does.
        if (s.lua.empty()) {
            Log::Error("rook run: the installed content is broken: {0}", e.what());
            return 1;
        }
        Log::Warning("rook run: no usable content ({0}); running {1} without it", e.what(), s.lua);
    }
    try {
        for (const auto& setting : s.settings) AppSettings::Override(setting);
        GlitchmoorTool::AppId = AppSettings::Current().crashReporterAppId;
    } catch (const AppSettingsError& e) {
        Log::Error("rook run: --setting: {0}", e.what());
        return 1;
    }
    if (!s.lua.empty()) return FinishAudio(s, RunLuaFile(s.lua, s.luaArgs));
    LuaModule::Instance();

    // The UI toolkit reads its packages from the built-in resources, as on a phone.
    ui::UIPackage::SetLoader([](const std::string& name) { return Resources::LoadText(name); });
    // And the pictures of their image items from beside them.
    render::UIImages::SetLoader([](const std::string& file) { return Resources::Load(file); });
    // The Java layer is there before the first scene: the SDK facade finds it when it wakes.
    android::SimulatedSdk sdk(SdkSettings(s));
    sdk.Install();
    Log::Info("rook run: SDK layer for stage {0}, start-up {1}", sdk.settings().stage, s.sdk);
    android::NotificationPlugin notifications;
    notifications.Install();
    for (auto& event : sdkEvents) sdk.ScheduleEvent(std::move(event));
    for (const auto& click : clicks) notifications.ScheduleClick(click);
    if (!sdkEvents.empty() || !clicks.empty()) {
        Log::Info("rook run: {0} SDK events and {1} notification clicks on the timeline", sdkEvents.size(),
                  clicks.size());
    }
    SceneManager::LoadScene("Launch", [] {
        auto main = GameObject::Create(kPersistentObjectName);
        main->DontDestroyOnLoad();
        main->AddComponent<NetworkManager>();
        main->AddComponent<Main>();
        auto sdkObject = GameObject::Create(std::string(InitSdk::SdkObjectName));
        sdkObject->DontDestroyOnLoad();
        sdkObject->AddComponent<InitSdk>();
        // The notification plugin's clicks come back to this object.
        auto notifyObject = GameObject::Create("NotifyMgr");
        notifyObject->DontDestroyOnLoad();
        notifyObject->AddComponent<NotifyMgr>();
    });

    // Under --strict the first error line ends the run, before the next frame.
    std::atomic<bool> strictErrorSeen = false;  // log lines may come from any thread
    LogSubscription strictWatch;
    if (s.strict) {
        strictWatch = Log::SubscribeLog([&strictErrorSeen](const std::string&, const std::string&, ::rook::LogLevel level) {
            if (level >= ::rook::LogLevel::Error) strictErrorSeen = true;
        });
    }
    BootProgress::initState = BootProgress::InitState::NotReached;

    gStopSignal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // The hot-update screen as the player sees it: a status line beneath the log on a terminal
    // (not for machines reading json), log lines otherwise. The log passes through it until
    // it goes, after the engine's shutdown, as the console may still write then.
    HotUpdateTerminal terminal(STDIN_FILENO, STDERR_FILENO,
                               format == LogPrinter::Format::Json ? HotUpdateTerminal::Mode::Log
                                                                  : HotUpdateTerminal::Mode::Auto);
    struct LogAboveStatus {
        LogPrinter& printer;
        LogAboveStatus(LogPrinter& p, HotUpdateTerminal& t) : printer(p) {
            if (t.drawing()) printer.SetOutput([&t](const std::string& lines) { t.Print(lines); });
        }
        ~LogAboveStatus() {
            printer.Flush();
            printer.SetOutput({});
        }
    } logAboveStatus(printer, terminal);
    if (!s.answers.empty()) terminal.SetAnswers(std::move(answers));
    if (touches) {
        touches->Start();
        Log::Info("rook run: playing touches from {0}", s.touches);
    }
    RunOptions options;
    options.frames = s.frames;
    options.realSeconds = s.seconds;
    // Asked before every frame: the layer's delayed reports come due on the engine's clock, and
    // the keys typed at the terminal (alert answers, Escape as the back key) reach the frame.
    options.until = [&sdk, &notifications, &terminal, &touches, &screenshots, &strictErrorSeen] {
        screenshots.Tick(Time::timeAsDouble());
        sdk.Tick();
        notifications.Tick();
        terminal.Tick();
        if (touches) touches->Tick();
        return gStopSignal != 0 || strictErrorSeen || terminal.answersExhausted();
    };
    RunResult result = Engine::Run(options);
    Log::Info("rook run: stopped after {0} frames ({1}), game time {2:0.00}s", result.frames, ReasonText(result.reason),
              Time::timeAsDouble());
    if (touches) Log::Info("rook run: played {0} touches from {1}", touches->played(), s.touches);
    const RunExit outcome = BootOutcome(strictErrorSeen, terminal.alertShown());
    strictWatch.reset();
    if (outcome != RunExit::Completed)
        Log::Info("rook run: exit code {0}: {1}", static_cast<int>(outcome), OutcomeText(outcome));
    const bool shotsWritten = screenshots.Finish();
    Engine::Shutdown();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!shotsWritten) return FinishAudio(s, static_cast<int>(RunExit::Broken));
    return FinishAudio(s, static_cast<int>(outcome));
}

void AddRunCommand(CLI::App& app, Commands& commands) {
    auto settings = std::make_shared<RunSettings>();
    auto* run = app.add_subcommand("run", "Run the shell on an app package or folder and a document folder");
    // Checked when the run starts, so that an unknown option is named first.
    run->add_option("--app", settings->app, "In-app content: an app package or a folder (required)");
    run->add_option("--doc", settings->doc, "Writable document folder (hot updates, logs) (required)");
    run->add_option("--data", settings->data, "Device data folder for stored settings (default: beside --doc)");
    run->add_option("--platform", settings->platform,
                    "Device to run as: android, ios, windows, macos, linux, or windows-editor, macos-editor, linux-editor")
        ->default_val("android");
    auto* editor = run->add_flag("--editor", settings->editor,
                                 "Run as the editor on the content project at --app (its Product folder is the in-app "
                                 "root, --platform the build target), reading content directly");
    run->add_flag("--simulate-update", settings->simulateUpdate,
                  "With --editor: behave like a device (document root and search strategy) instead of reading directly")
        ->needs(editor);
    run->add_flag("--fast", settings->fast, "Virtual clock: frames advance time without sleeping");
    auto* frames = run->add_option("--frames", settings->frames, "Stop after N frames")
                       ->check(WholeNumberIn(1, 1'000'000'000));
    run->add_option("--seconds", settings->seconds, "Stop after S seconds of clock time")
        ->check(NumberIn(0, 1'000'000'000))
        ->excludes(frames);
    run->add_flag("--log-file", settings->logFile, "Write the daily log file under the document folder");
    run->add_option("--answer", settings->answers,
                    "Answer the hot-update screen's alerts without a terminal: KEY (the key shown: 1, 2, x, or a "
                    "button's title) for the next alert, KEY:N for the next N; repeatable, used in order. An "
                    "alert with no answer left ends the run (exit code 3)");
    run->add_flag("--strict", settings->strict, "End the run at the first error log line, with exit code 5");
    run->footer(
        "Exit codes:\n"
        "  0  the run ended: a quit, or the frame or time limit\n"
        "  1  broken installation, a --lua file that failed, or an output file not written\n"
        "  2  usage error\n"
        "  3  the boot showed an alert (gate unreachable, update failing) and never reached \"Init\"\n"
        "  4  a Lua error in the game's \"Init\" script\n"
        "  5  --strict: an error was logged\n"
        "\n"
        "Output: every log entry is printed once, on stderr, with the hot-update screen's status line\n"
        "beneath it on a terminal; stdout carries only what the run itself produces (a --lua file's\n"
        "print). --log-file keeps the daily file's full layout under the document folder.\n");
    run->add_option("--setting", settings->settings,
                    "Override a package setting (appSettings.json), NAME=VALUE; may be repeated");
    run->add_option("--lua", settings->lua,
                    "Run this Lua file in the shell's environment and exit: 1 on a Lua error, N on os.exit(N). "
                    "Without --app and --doc it runs on a built-in minimal app and a temporary document folder, "
                    "printing only warnings and errors of the shell")
        ->check(CLI::ExistingFile);
    run->add_option("args", settings->luaArgs, "With --lua: the file's arguments, as ... and arg (after -- when "
                                               "they start with -)");
    run->add_option("--log-level", settings->logLevel, "Log threshold: trace, debug, info (default), warning, error");
    run->add_option("--log-format", settings->logFormat,
                    "How log entries are printed: text (default; \"HH:MM:SS.mmm LEVEL text (file:line)\", repeated "
                    "lines folded on a terminal) or json (one object a line: level, time, text, site, stack)")
        ->default_val("text");
    run->add_flag("--quiet", settings->quiet, "Log errors only");
    run->add_option("--sdk", settings->sdk,
                    "How the simulated SDK layer's start-up ends: success, failure or never, optionally "
                    "followed by :SECONDS of delay (success:2.5)")
        ->default_val("success:0.5");
    run->add_option("--touches", settings->touches,
                    "Play a touch timeline on the engine clock: one touch a line, SECONDS FINGER PHASE X Y "
                    "(began, moved, ended, canceled; pixels from the bottom left; # comments)");
    run->add_option("--sdk-event", settings->sdkEvents,
                    "At SECONDS of the run, make the simulated SDK layer call NAME(ARG) on the SDK event handler, "
                    "NAME[=ARG]@SECONDS; may be repeated. NAME: OnRcsdkInitSuccess, OnRcsdkLoginSuccess, "
                    "OnRcsdkPurchaseSuccess, OnRcsdkRightAgeSuccess, OnRcsdkOfflineSuccess, "
                    "OnRcsdkSwitchAccountSuccess, OnRadioPlayingStatus, OnLivePlayingStatus, OnFireBaseTokenReceived, "
                    "CheckPermission, PermissionRequestSuccess, PermissionRequestFail, simpleHead, SetKeyboardHeight, "
                    "or a lower-case entry point (rcsdkLoginSuccess, customHead...). Without =ARG the init, login and "
                    "purchase calls send the layer's usual result; an unknown NAME, a missing or oversized (64 KiB) "
                    "ARG is logged and the run goes on");
    run->add_option("--click-notification", settings->notificationClicks,
                    "At SECONDS of the run, click the shown local notification ID, ID@SECONDS; may be repeated. "
                    "Its action reaches the notification manager; a click on no shown notification is logged");
    run->add_option("--audio-out", settings->audioOut,
                    "Write the audio mix to this WAV file (16-bit stereo, 48 kHz), complete when the run ends; "
                    "with --fast the same run writes the same file");
    run->add_option("--screenshot", settings->screenshots,
                    "Write what the screen shows to this PNG file (a .jpg name: JPEG); repeatable. Taken at the "
                    "matching --at, else when the run ends; one that cannot be written makes the run exit 1");
    run->add_option("--at", settings->screenshotTimes,
                    "Game time in seconds of the screenshot given at the same place (the i-th --at is the i-th "
                    "--screenshot's); repeatable");
    run->callback([&commands, settings] {
        commands.chosen = [settings] {
            try {
                return Run(*settings);
            } catch (const std::invalid_argument& e) {
                std::fprintf(stderr, "rook run: %s\n", e.what());
                return static_cast<int>(RunExit::Usage);
            }
        };
    });
}

}  // namespace rook::cli
