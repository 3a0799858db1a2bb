#include "sdk/InitSdk.h"

#include <chrono>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/AppSettings.h"
#include "app/Main.h"
#include "lua/ZeluaEvent.h"
#include "net/NetworkManager.h"
#include "platform/android/JavaJournal.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/ui/GRoot.h"
#include "resources/KResourceModule.h"
#include "resources/VersionText.h"
#include "util/Log.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {

ROOK_REGISTER_COMPONENT(InitSdk);

namespace {

// The in-game web view of the UI layer, added by name: the facade does not build on it.
constexpr std::string_view kWebViewType = "InGameWebView";

bool IsChinaStage(const std::string& stage) {
    return stage == "ChinaQA" || stage == "ChinaPreRelease" || stage == "ChinaBussiness" ||
           stage == "ChinaProduction";
}

// Copies the integer member `key` into `target` when present; any other value is logged and
// leaves `target` alone.
void ReadInt(const nlohmann::json& object, const char* key, int32_t& target, const char* caller) {
    if (!object.is_object()) return;
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_number_integer()) {
        const auto value = it->get<int64_t>();
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            target = static_cast<int32_t>(value);
            return;
        }
    } else if (it->is_number_unsigned() && it->get<uint64_t>() <= std::numeric_limits<int32_t>::max()) {
        target = static_cast<int32_t>(it->get<uint64_t>());
        return;
    }
    Log::Error("InitSdk.{0}: \"{1}\" is not a 32-bit integer: {2}", caller, key, it->dump());
}

bool Alive(const std::shared_ptr<Main>& main) { return main && !main->destroyed(); }

}  // namespace

InitSdk::InitSdk() {
    RegisterMethod("JavaCallLua", [](const std::string& jsonStr) { JavaCallLua(jsonStr); });
}

std::shared_ptr<InitSdk> InitSdk::Instance() {
    auto self = instance_.lock();
    return self && !self->destroyed() ? self : nullptr;
}

void InitSdk::Awake() {
    instance_ = SelfAs<InitSdk>();
    initSdkObj = gameObject();
    if (!ResolveJava()) {
        Log::Warning("InitSdk: no Java layer ({0} is not loaded); SDK calls are skipped",
                     android::JavaBridge::PlayerClass);
    }
    orvelmontSDKChinaInstance = OrvelmontSDKChina::Instance();
    NetworkManager::SetTracker([](const std::string& event, const std::string& key, const std::string& value) {
        trackGameEventVq(event, key, value);
    });
    // Set here rather than at the first frame: a layer that starts itself may report before
    // the facade's start, and its report needs the launch id and must not be undone.
    chinaInitStatus = 0;
    playerId_Login = NewLaunchId();
}

void InitSdk::Start() { Init(); }

void InitSdk::OnDestroy() {
    if (instance_.lock().get() == this) {
        instance_.reset();
        NetworkManager::SetTracker({});
    }
}

std::string InitSdk::NewLaunchId() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::to_string(seconds) + "_" + std::to_string(Util::Random(1, 1000000));
}

void InitSdk::Init() {
    if (KResourceModule::IsStreamingAssetsExists(StageFileName)) {
        Stage = std::string(VersionText::Trim(Utf8::Sanitize(KResourceModule::LoadSyncFromStreamingAssets(StageFileName))));
    }
    // Elsewhere the layer starts itself and reports through JavaCallLua.
    if (!IsChinaStage(Stage)) return;
    if (Stage == "ChinaProduction") {
        trackGameEventVq("SdkInitStart", "", "");
        TrackGameEvent("SdkInit", "start", playerId_Login, "", "", "");
    }
    const AppSettings& settings = AppSettings::Current();
    android::JavaJournal::AddSecret(settings.sdkAppKey);
    CallJava("onInit", {settings.sdkGameId, settings.sdkAppKey});
}

void InitSdk::OnInitSuccess(const std::string& /*jsonStr*/) {
    TrackGameEvent("SdkInit", "Success", playerId_Login, "", "", "");
    trackGameEventVq("SdkInitSuccess", "", "");
    if (chinaInitStatus == 2) Login("");
    chinaInitStatus = 1;
}

void InitSdk::OnInitFail(const std::string& jsonStr) {
    TrackGameEvent("SdkInit", "Fail", playerId_Login, "", "", "");
    trackGameEventVq("SdkInitFail", "", "");
    engine::Console::Error("初始化失败 ： " + jsonStr);
}

void InitSdk::JavaCallLua(const std::string& jsonStr) {
    engine::Console::Log("InitSdk.JavaCallLua: " + jsonStr);
    nlohmann::json message;
    try {
        message = nlohmann::json::parse(jsonStr);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("InitSdk.JavaCallLua: the message is not JSON (" + std::string(e.what()) +
                                 "): " + jsonStr);
    }
    if (!message.is_object()) {
        throw std::runtime_error("InitSdk.JavaCallLua: the message is not a JSON object: " + jsonStr);
    }
    const auto it = message.find("luaFun");
    if (it == message.end()) {
        engine::Console::Error("========luaFun id not found ===============" + jsonStr);
        return;
    }
    const std::string luaFun = it->is_string() ? it->get<std::string>() : it->dump();
    if (luaFun == "NotchHeightInfo") {
        NotchHeightInfo(message);
    } else if (luaFun == "onInitSuccess") {
        OnInitSuccess(jsonStr);
        try {
            const AppSettings& settings = AppSettings::Current();
            InitWxShare(settings.wechatAppId, settings.qqAppId, settings.wechatUniversalLink, "");
        } catch (const std::exception& e) {
            // Sharing is not worth stopping the boot for.
            Log::Error("InitSdk: no share settings: {0}", e.what());
        }
        PrepareTouchWithView();
        if (Alive(Main::Instance)) {
            // Hosted here, so a restart of the launcher does not stop the boot preparation.
            auto host = Instance();
            engine::Component& runner = host ? static_cast<engine::Component&>(*host) : *Main::Instance;
            runner.StartCoroutine(Main::Instance->OnInitSuccess());
        }
    } else if (luaFun == "onInitFail") {
        OnInitFail(jsonStr);
    } else if (luaFun == "setNewScreenResolution") {
        setNewScreenResolution(message);
    } else {
        ZeluaEvent::Raise(luaFun, jsonStr);
    }
}

void InitSdk::InitWxShare(const std::string& appid, const std::string& qqid, const std::string& wxUniversalLine,
                          const std::string& qqUniversalLine) {
    if (!orvelmontSDKChinaInstance) orvelmontSDKChinaInstance = OrvelmontSDKChina::Instance();
    orvelmontSDKChinaInstance->InitWxShare(appid, qqid, wxUniversalLine, qqUniversalLine);
}

void InitSdk::PrepareTouchWithView() {
    if (!orvelmontSDKChinaInstance) orvelmontSDKChinaInstance = OrvelmontSDKChina::Instance();
    orvelmontSDKChinaInstance->PrepareTouchWithView();
}

void InitSdk::InitGameView() {
    auto object = initSdkObj.lock();
    if (!object || object->destroyed()) {
        Log::Error("InitSdk.InitGameView: there is no SDK object to carry the web view");
        return;
    }
    if (!object->GetComponent(kWebViewType)) object->AddComponent(kWebViewType);
}

void InitSdk::NotchHeightInfo(const nlohmann::json& jObject) {
    ReadInt(jObject, "topNotchHeight", topNotchHeight, "NotchHeightInfo");
    ReadInt(jObject, "bottomNotchHeight", bottomNotchHeight, "NotchHeightInfo");
}

void InitSdk::setNewScreenResolution(const nlohmann::json& jObject) {
    auto root = ui::GRoot::inst();
    int32_t height = static_cast<int32_t>(root->height());
    int32_t width = static_cast<int32_t>(root->width());
    ReadInt(jObject, "newHeight", height, "setNewScreenResolution");
    ReadInt(jObject, "newWidth", width, "setNewScreenResolution");
    root->SetSize(static_cast<float>(width), static_cast<float>(height));
    if (Alive(Main::Instance)) Main::Instance->setScreenMatch();
    NotchHeightInfo(jObject);
}

}  // namespace rook
