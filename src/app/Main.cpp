/*
 * Drives the launch and the restart of the game from one component. Start fixes the launch id and
 * opens the first screen; OnInitSuccess leads to StartCheckUpdate and the version check, and
 * GotoGame adds VIRiro, which runs the entry script. Restart defers to executeRestart, which tears
 * the script world down and ends in doStartGame, where it is rebuilt and a new check is scheduled.
 * isRestart stays true from the teardown to that check and keeps script behaviours still. Deferred
 * steps are called by name, so Awake must register them first.
 */
#include "app/Main.h"

#include <chrono>
#include <locale>
#include <random>

#include "app/LossTrack.h"
#include "app/VIRiro.h"
#include "audio/AudioManager.h"
#include "audio/SonaraManager.h"
#include "camera/TactileListener.h"
#include "lua/LuaBehaviour.h"
#include "lua/LuaModule.h"
#include "lua/ZeluaEvent.h"
#include "lua/ui/CustomGLoader.h"
#include "lua/ui/EmojiMgr.h"
#include "net/NetworkManager.h"
#include "objects/ObjectManager.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/time/Wait.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/DragDropManager.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextInput.h"
#include "platform/ui/Stage.h"
#include "platform/ui/TweenManager.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "sdk/InitSdk.h"
#include "sdk/OrvelmontSDKEventHandler.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "update/screen/HULoading.h"
#include "util/GlitchmoorTool.h"
#include "util/Log.h"

namespace rook {
namespace {

using engine::Console;

// Has no behaviour of its own: it gives routines a component to run on when there is no launcher.
class RoutineHostStandIn : public engine::Behaviour {
    ROOK_COMPONENT(RoutineHostStandIn)
};

// The design resolution the UI is laid out for.
constexpr int kDesignWidth = 750;
constexpr int kDesignHeight = 1334;

int64_t SystemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int32_t SystemRandom(int32_t lo, int32_t hi) {
    // Seeded once, at the first call, and then kept for the whole process. Both lo and hi can come
    // out, and lo must not be greater than hi.
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int32_t>(lo, hi)(generator);
}

// Reads playerId_Login at the moment of the call, so Start has to set the launch id before the
// first event.
void TrackOpenApp(const std::string& key) { InitSdk::TrackGameEvent("OpenApp", key, Main::playerId_Login, "", "", ""); }

}  // namespace

engine::Component& Main::RoutineHost() {
    // The shared pointer can outlive the component's place in the world, so a non-null Instance is
    // not enough and destroyed() is asked too.
    if (Instance && !Instance->destroyed()) return *Instance;
    // Tools and tests that run update routines without a launcher.
    static std::shared_ptr<RoutineHostStandIn> standIn;
    // The static pointer may likewise hold a host that has been destroyed, in which case a new one
    // is made.
    if (!standIn || standIn->destroyed()) {
        auto host = engine::GameObject::Create("RoutineHost");
        host->DontDestroyOnLoad();
        standIn = host->AddComponent<RoutineHostStandIn>();
    }
    return *standIn;
}

std::string Main::LaunchId(int64_t unixSeconds, int32_t random) {
    return std::to_string(unixSeconds) + "_" + std::to_string(random);
}

void Main::Awake() {
    SonaraManager::Instance().Init();
    // Already here, not only at start: the SDK layer's start-up report may arrive before the
    // launcher's first frame, and the SDK facade hands it to the launcher.
    Instance = SelfAs<Main>();
    // Invoke finds these methods by their text names. A method renamed here must be renamed in its
    // Invoke call as well, or the timed step no longer reaches it.
    RegisterMethod("executeRestart", [this] { executeRestart(); });
    RegisterMethod("doFinishHotUpdate", [this] { doFinishHotUpdate(); });
    RegisterMethod("DelayCheckUpdate", [this] { DelayCheckUpdate(); });
    // Script behaviours stand still while this launcher restarts.
    LuaBehaviour::RestartGuard = [self = std::weak_ptr<Main>(SelfAs<Main>())] {
        // The guard outlives this object because it sits in a static member. The weak pointer
        // keeps it from holding the launcher alive, and without a launcher it answers false, so
        // scripts run.
        const auto main = self.lock();
        return main && !main->destroyed() && main->isRestart;
    };
}

void Main::Start() {
    Instance = SelfAs<Main>();
    engine::Application::SetTargetFrameRate(35);
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    LossTrack::Add(LossReason::launchgame, "1");
    const int64_t seconds = launchClock ? launchClock() : SystemSeconds();
    playerId_Login = LaunchId(seconds, launchRandom ? launchRandom(1, 999999) : SystemRandom(1, 999999));
    TrackOpenApp("start");
    InitSdk::trackGameEventVq("OpenAppStart", "", "");
    StartCoroutine(PlayTips());
    // Number and date texts of the shell are culture-neutral.
    std::locale::global(std::locale::classic());
    if (_DebugConsole) {
        // The console is shown only outside the editor and off production stages.
        if (!engine::Platform::IsEditor() && !GateConfig::IsProduction()) {
            _DebugConsole->SetActive(true);
        } else {
            // Dropping the pointer along with the object makes the two window hooks below do
            // nothing.
            engine::Object::DestroyImmediate(_DebugConsole);
            _DebugConsole.reset();
        }
    }
}

engine::Routine Main::PlayTips() {
    // The scale is set before the loading screen opens, so the screen is laid out at the right
    // size from the start.
    setScreenMatch();
    HULoading::Open();
    co_await engine::WaitForSeconds(2);
    TrackOpenApp("open_log_end");
    // The waits add up: the first event goes out after 2 seconds, the second after 5.
    co_await engine::WaitForSeconds(3);
    TrackOpenApp("open_txt_end");
    Console::Log("-------------------------------Main.PlayTips");
}

void Main::InitMain() { StartCoroutine(PlayTips()); }

engine::Routine Main::OnInitSuccess() {
    Console::Log("-------------------------------Main.OnInitSuccess");
    co_await engine::WaitForSeconds(2);
    StartCheckUpdate();
}

void Main::StartCheckUpdate() {
    HULoading::SetLoadingTipUp("初始化开发套件");
    HULoading::SetLoadingTipUp("初始化文件系统");
    Console::Log("========InitMain===========");
    GameVersion::Country = GateConfig::GetCountry();
    KResourceModule::Instance(false);
    ResMgr::SetFileSearchStrategy();
    GlitchmoorTool::Instance().InitGlitchmoorSDK();
    HULoading::SetLoadingTipUp("初始化集合文件");
    ResMgr::PreloadManifest();
    HULoading::SetLoadingTipUp("检测需要下载的资源文件");
    // The check comes last, after the search strategy and the manifest are in place.
    GameVersion::CheckUpdate();
}

void Main::GotoGame() {
    LossTrack::Add(LossReason::prepare_first_launch_begin, "1");
    Console::Log("gotoGame!!!!!!");
    ui::UIObjectFactory::SetLoaderExtension<CustomGLoader>();
    // A second call finds VIRiro and does not run the entry script again. After a restart the
    // component is gone, so the script runs in the new environment.
    if (!gameObject()->GetComponent<VIRiro>()) {
        InitSdk::trackGameEventVq("AddFramework Component", "", "");
        // Its creation runs the entry script before this returns.
        gameObject()->AddComponent<VIRiro>();
    }
    // The next Open adds the screen's package again: a restart may have removed all packages.
    HULoading::packageAdded = false;
    HULoading::Close();
    LossTrack::Add(LossReason::prepare_first_launch_end, "1");
    GameVersion::ResetTrackState();
}

void Main::setScreenMatch() {
    sArea = engine::Screen::safeArea();
    const auto root = ui::GRoot::inst();
    // The design ratio is 750 / 1334, about 0.5622. A 1080x1920 screen gives 0.5625 and matches
    // the height; 1080x2400 gives 0.45 and matches the width. An equal ratio also matches the
    // width.
    const double ratio = static_cast<double>(root->width()) / static_cast<double>(root->height());
    const double design = static_cast<double>(kDesignWidth) / static_cast<double>(kDesignHeight);
    // A screen wider than the design shows the whole design height.
    root->SetContentScaleFactor(kDesignWidth, kDesignHeight,
                                ratio > design ? ui::ScreenMatchMode::MatchHeight : ui::ScreenMatchMode::MatchWidth);
}

void Main::OnShowDebugLogWindow() {
    // The Lua function must exist as a global by now, since calling a nil value is an error in
    // Lua.
    if (engine::IsAlive(_DebugConsole) && !GateConfig::IsProduction())
        LuaModule::Instance().luaEnv().DoString("OnShowDebugLogWindowListen()", "chunk");
}

void Main::OnHideDebugLogWindow() {
    if (engine::IsAlive(_DebugConsole) && !GateConfig::IsProduction())
        LuaModule::Instance().luaEnv().DoString("OnHideDebugLogWindowListen()", "chunk");
}

void Main::FinishHotUpdate() {
    Log::Warning("FinishHotUpdate1111111111111111111111111111111111111111111111111");
    // The flag waits for doStartGame, which then drops the old resources as well as the scripts.
    isFinishHotUpdate = true;
    Invoke("doFinishHotUpdate", 0.1);
}

void Main::doFinishHotUpdate() {
    InitSdk::trackGameEventVq("CheckUpdateFinish", "", "");
    // The new content is newer than the package now.
    ResMgr::SetFileSearchStrategy();
    if (luaBehaviour) {
        engine::Object::DestroyImmediate(luaBehaviour);
        luaBehaviour.reset();
    }
    Restart();
}

// Even a delay of 0 puts the work off to a later frame. A script may be the caller, and the
// restart replaces the Lua environment that script is still running in.
void Main::Restart() { Invoke("executeRestart", 0); }

void Main::executeRestart() {
    // Game time stands still through the teardown; doStartGame sets the scale back to 1 before it
    // schedules the next check.
    engine::Time::SetTimeScale(0);
    // The update road's downloads and checks run here and end with it.
    StopAllCoroutines();
    ui::Stage::SetRestart(true);
    // This one stays true for the rest of the process, while isRestart below goes back to false in
    // DelayCheckUpdate.
    _isRestarted = true;
    isRestart = true;
    EmojiMgr::getInstance().ClearAll();
    NetworkManager::DisposeLuaTable();
    if (luaBehaviour) {
        engine::Object::DestroyImmediate(luaBehaviour);
        luaBehaviour.reset();
    }
    ui::UIObjectFactory::Clear();
    // With VIRiro removed at once, the next GotoGame can add it again.
    if (auto framework = gameObject()->GetComponent<VIRiro>()) engine::Object::DestroyImmediate(framework);
    if (auto behaviour = gameObject()->GetComponent<LuaBehaviour>()) engine::Object::DestroyImmediate(behaviour);
    ObjectManager::Instance().DestroyAll();
    ui::TweenManager::Update();
    ui::TweenManager::Clean();
    tween::Tweening::KillAll();
    tween::Tweening::Clear();
    ui::GTextInput::ResetCaret();
    ui::DragDropManager::Dispose();
    CustomGLoader::DisposeLuaTable();
    LuaBehaviour::DisposeLuaTable();
    ui::TweenManager::Clean();
    ZeluaEvent::Clear();
    SonaraManager::Instance().StopAll();
    doStartGame();
}

void Main::doStartGame() {
    Console::Log("doStartGame    ===========================");
    Console::Log(isRestart ? "True" : "False");
    if (!isRestart) return;
    Log::Warning("进入重启环节");
    // Only a restart after a hot update throws away manifest, UI packages and cached audio; a
    // plain restart keeps them. The flag is cleared so that the next plain restart does not repeat
    // this.
    if (isFinishHotUpdate) {
        Log::Warning("完成热更");
        isFinishHotUpdate = false;
        ResMgr::DisposeAll();
        ResMgr::PreloadManifest();
        ui::UIPackage::RemoveAllPackages();
        if (AudioManager::audioManager) {
            AudioManager::audioManager->CleanAudios();
        } else {
            // No manager woke (or it is gone): the class-wide cache is emptied all the same.
            AudioManager::audios.clear();
            Log::Debug("AudioManager.CleanAudios: no audio manager");
        }
    }
    OrvelmontSDKEventHandler::Instance()->Dispose();
    TactileListener::Destroy();
    // executeRestart emptied the factory, so the loader class has to be registered again.
    ui::UIObjectFactory::SetLoaderExtension<CustomGLoader>();
    ui::Stage::Dispose();
    // By now the holders of old Lua functions have let go of them: behaviours, events, network and
    // SDK handlers were cleared above.
    LuaModule::ReCreate();
    ui::Stage::SetRestart(false);
    ui::Stage::Instantiate();
    engine::Time::SetTimeScale(1);
    Invoke("DelayCheckUpdate", 1);
}

void Main::DelayCheckUpdate() {
    // isRestart falls only after the check has been started, so script behaviours stay still up to
    // this point.
    GameVersion::CheckUpdate();
    isRestart = false;
}

void Main::SetData(const std::string& key, const std::string& value) {
    // emplace does not overwrite an existing key, so the old entry is erased first; the erase
    // count tells whether there was one. The key goes in as an argument, so braces in it are not
    // read as a format.
    if (_dataCache.erase(key) > 0) Log::Warning("SetDataCache repeat key: {0}", key);
    _dataCache.emplace(key, value);
}

std::string Main::GetData(const std::string& key) {
    const auto it = _dataCache.find(key);
    // An absent key and a stored empty text give the same answer. Using find keeps the lookup from
    // adding an entry, as operator[] would.
    return it == _dataCache.end() ? std::string() : it->second;
}

void Main::DelData(const std::string& key) { _dataCache.erase(key); }

}  // namespace rook
