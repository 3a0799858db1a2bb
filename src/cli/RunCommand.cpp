#include "cli/RunCommand.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "app/AppSettings.h"
#include "app/Main.h"
#include "cli/Commands.h"
#include "cli/HotUpdateTerminal.h"
#include "cli/Screenshots.h"
#include "lua/LuaModule.h"
#include "net/NetworkManager.h"
#include "platform/android/NotificationPlugin.h"
#include "platform/android/SimulatedSdk.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/headless/NullAudioOutput.h"
#include "platform/engine/audio/headless/WavFileOutput.h"
#include "platform/engine/device/Application.h"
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
    auto platform = Platform::Parse(s.platform);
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

// Runs the file in the shell's environment; a Lua error is the failure of the run.
int RunLuaFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("rook run --lua: cannot read {0}", file);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        LuaModule::Instance().luaEnv().DoString(text.str(), "@" + file);
    } catch (const std::exception& e) {
        Log::Error("rook run --lua: {0}", e.what());
        Engine::Shutdown();
        return 1;
    }
    Engine::Shutdown();
    return 0;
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

}  // namespace

int Run(const RunSettings& s) {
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
    if (!s.lua.empty()) return FinishAudio(s, RunLuaFile(s.lua));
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

    gStopSignal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // The hot-update screen as the player sees it: drawn on a terminal, log lines otherwise.
    // It outlives the engine's shutdown, as the console may still write through it.
    HotUpdateTerminal terminal(STDIN_FILENO, STDOUT_FILENO);
    terminal.AttachConsole();
    if (touches) {
        touches->Start();
        Log::Info("rook run: playing touches from {0}", s.touches);
    }
    RunOptions options;
    options.frames = s.frames;
    options.realSeconds = s.seconds;
    // Asked before every frame: the layer's delayed reports come due on the engine's clock, and
    // the keys typed at the terminal (alert answers, Escape as the back key) reach the frame.
    options.until = [&sdk, &notifications, &terminal, &touches, &screenshots] {
        screenshots.Tick(Time::timeAsDouble());
        sdk.Tick();
        notifications.Tick();
        terminal.Tick();
        if (touches) touches->Tick();
        return gStopSignal != 0;
    };
    RunResult result = Engine::Run(options);
    Log::Info("rook run: stopped after {0} frames ({1}), game time {2:0.00}s", result.frames, ReasonText(result.reason),
              Time::timeAsDouble());
    if (touches) Log::Info("rook run: played {0} touches from {1}", touches->played(), s.touches);
    const bool shotsWritten = screenshots.Finish();
    Engine::Shutdown();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return FinishAudio(s, shotsWritten ? 0 : 1);
}

void AddRunCommand(CLI::App& app, Commands& commands) {
    auto settings = std::make_shared<RunSettings>();
    auto* run = app.add_subcommand("run", "Run the shell on an app package or folder and a document folder");
    run->add_option("--app", settings->app, "In-app content: an app package or a folder")->required();
    run->add_option("--doc", settings->doc, "Writable document folder (hot updates, logs)")->required();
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
    auto* frames = run->add_option("--frames", settings->frames, "Stop after N frames")->check(CLI::PositiveNumber);
    run->add_option("--seconds", settings->seconds, "Stop after S seconds of clock time")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    run->add_flag("--log-file", settings->logFile, "Write the daily log file under the document folder");
    run->add_option("--setting", settings->settings,
                    "Override a package setting (appSettings.json), NAME=VALUE; may be repeated");
    run->add_option("--lua", settings->lua, "Run this Lua file in the shell's environment and exit (1 on a Lua error)")
        ->check(CLI::ExistingFile);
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
    run->callback([&commands, settings] { commands.chosen = [settings] { return Run(*settings); }; });
}

}  // namespace rook::cli
