// The update check: what the gate says about this device's content, and where the road goes
// from there.

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/LossTrack.h"
#include "app/Main.h"
#include "net/NetworkManager.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Wait.h"
#include "resources/ResMgr/ResMgr.h"
#include "sdk/InitSdk.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "update/screen/HULoading.h"
#include "update/PreReleaseDownloader.h"
#include "resources/VersionText.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using engine::Console;

constexpr int32_t kMaxRetries = 3;
constexpr int32_t kCheckTimeoutSeconds = 4;

std::string CheckUpdateUrl() { return GateConfig::GateUrl().value_or("") + "/auth/checkupdate"; }

// Every member of the answer is read as text: a string as it stands, anything else as JSON
// writes it.
std::string Text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

std::optional<std::string> Member(const nlohmann::json& answer, const char* name) {
    const auto it = answer.find(name);
    if (it == answer.end()) return std::nullopt;
    return Text(*it);
}

// Keeps the downloader alive while its download runs, whatever a later check makes of the field.
engine::Routine DownloadWith(std::shared_ptr<PreReleaseDownloader> downloader) {
    co_await downloader->DownloadPreRelease();
}

std::optional<int32_t> ParseInt(const std::string& text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Applies the gate's answer to the class-wide fields, in the order of its members. Answers
// the error text of an answer the check cannot act on ("" when it was applied).
std::string ApplyAnswer(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return "the gate's checkupdate answer is malformed: not a JSON object";
    for (const char* required : {"isWhiteDevice", "updateType", "target"}) {
        if (!answer.contains(required))
            return std::string("the gate's checkupdate answer is malformed: no \"") + required + "\" member";
    }
    const std::string updateType = *Member(answer, "updateType");
    const auto type = updateType.empty() ? std::optional<int32_t>(0) : ParseInt(updateType);
    if (!type) {
        return "the gate's checkupdate answer is malformed: \"updateType\" is not a number: " + Excerpt(updateType, 64);
    }

    // The target names folders on the content host: only a plain version text may do that.
    // An answer that leads to no download may leave it empty.
    const nlohmann::json& target = answer["target"];
    const bool downloads = *type == static_cast<int32_t>(UpdateType::HotUpdate) ||
                           *type == static_cast<int32_t>(UpdateType::PreHotUpdate);
    const bool emptyTarget = target.is_string() && VersionText::Trim(target.get<std::string>()).empty();
    if (!target.is_string() || (!VersionText::IsStrict(target.get<std::string>()) && (downloads || !emptyTarget)))
        return "the gate's checkupdate answer is malformed: \"target\" is not a version text: " + Excerpt(Text(target), 64);
    auto preDownload = Member(answer, "preDownload");
    if (preDownload && !preDownload->empty() && !VersionText::IsStrict(*preDownload)) {
        // An optional hint: a bad one costs the background download, not the game.
        Log::Warning("GameVersion: \"preDownload\" is not a version text, ignored: {0}", Excerpt(*preDownload, 64));
        preDownload.reset();
    }

    GameVersion::IsWhiteDevice = *Member(answer, "isWhiteDevice") == "true";
    GameVersion::UpdateType = static_cast<::rook::UpdateType>(*type);
    GameVersion::RemoteVersion = Version(*Member(answer, "target"));
    GameVersion::FormalServer = Member(answer, "server").value_or("formal");
    const auto enterQueue = Member(answer, "enterQueue");
    GameVersion::NeedEnterQueue =
        GameVersion::IsWhiteDevice || !enterQueue ? 0 : ParseInt(*enterQueue).value_or(0);
    GameVersion::ServerPrefix = Member(answer, "serverPrefix").value_or("");
    GameVersion::PreReleaseVersion = preDownload ? Version(*preDownload) : Version();
    GameVersion::PreDownloader = std::make_shared<PreReleaseDownloader>(preDownload);
    if (const auto country = Member(answer, "country"); country && !country->empty()) {
        GameVersion::Country = *country;
        Console::Log("SetCountry: " + *country);
        GateConfig::SetCountry(*country);
    }
    return "";
}

// "check_update_end" on the first result of the launch.
void LeadOn() {
    if (GameVersion::IsFirstCheck) LossTrack::Add(LossReason::check_update_end, "1");
    GameVersion::IsFirstCheck = false;
}

void EnterGame() {
    if (Main::Instance && !Main::Instance->destroyed()) {
        Main::Instance->GotoGame();
    } else {
        Log::Warning("GameVersion: no launcher to enter the game");
    }
}

void OnResult(const std::string& error) {
    if (!error.empty()) {
        HULoading::SetLoadingTipUp("重新检测版本信息");
        InitSdk::TrackGameEvent("check_update_fail", CheckUpdateUrl(), error, "", "", Util::GetDeviceOS());
        if (GameVersion::retryCount < kMaxRetries) {
            ++GameVersion::retryCount;
            Main::RoutineHost().StartCoroutine(GameVersion::retryCheck());
            InitSdk::trackGameEventVq("CheckUpdateRetry", "", "");
            return;
        }
        GameVersion::retryCount = 0;
        HULoading::AlertLoginFailed(error);
        InitSdk::trackGameEventVq("CheckUpdateRetryOverTimes", "", "");
        return;
    }
    LossTrack::AddEvent("connect_gate", GateConfig::GateHost().value_or(""), "");
    GameVersion::retryCount = 0;
    if (ResMgr::IsReadDirect()) {
        // The editor reads its content straight from the project: nothing to update.
        EnterGame();
        return;
    }
    switch (GameVersion::UpdateType) {
        case UpdateType::NoUpdate:
            Log::Warning("不需要更新");
            InitSdk::trackGameEventVq("NoUpdateEnterGame", "", "");
            HULoading::SetLoadingTipUp("进入游戏");
            LeadOn();
            GameVersion::processPreReleaseUpdateCheck();
            EnterGame();
            return;
        case UpdateType::ForceUpdate:
            Log::Warning("强制更包");
            HULoading::SetLoadingTipUp("更新应用");
            HULoading::AlertUpdateApp();
            // The store update ends this launch's road; the first-check mark stays.
            if (GameVersion::IsFirstCheck) LossTrack::Add(LossReason::check_update_end, "1");
            return;
        case UpdateType::PreHotUpdate:
            Log::Warning("静默下载");
            HULoading::SetLoadingTipUp("下载额外资源包");
            LeadOn();
            Main::RoutineHost().StartCoroutine(GameVersion::preUpdate());
            return;
        case UpdateType::HotUpdate:
            InitSdk::trackGameEventVq("CheckUpdateResUpdating", "", "");
            Log::Warning("正常热更");
            HULoading::SetLoadingTipUp("开始下载资源");
            LeadOn();
            Main::RoutineHost().StartCoroutine(GameVersion::hotUpdate());
            return;
    }
    // The road stands still with the screen as it is.
    Log::Warning("Invalid UpdateType: {0}", static_cast<int32_t>(GameVersion::UpdateType));
}

}  // namespace

void GameVersion::CheckUpdate() {
    InitSdk::trackGameEventVq("CheckUpdateInit", "", "");
    HULoading::Open();
    checkDelOldRes();
    initVars();
    processUpdateCheck();
}

void GameVersion::initVars() {
    // Only the third parts decide here.
    if (LocalVersion.Fix < InAppVersion.Fix) LocalVersion = InAppVersion;
    Console::Log("LocalVersion: " + LocalVersion.String + ", InAppVersion: " + InAppVersion.String);
    RemoteVersion.reset();
    PreDownloader.reset();
    IsWhiteDevice = false;
    UpdateType = ::rook::UpdateType::NoUpdate;
    InitSdk::LocalVersion = LocalVersion.String;
    if (InitSdk::PkgVersion.empty()) InitSdk::PkgVersion = InAppVersion.String;
}

void GameVersion::processUpdateCheck() {
    HULoading::SetLoadingTipUp("检测版本更新");
    HULoading::SetLoadingTip("检测版本更新");
    if (IsFirstCheck) LossTrack::Add(LossReason::check_update_begin, "1");
    InitSdk::trackGameEventVq("CheckUpdatePost", "", "");
    requestUpdateInfo(OnResult);
}

void GameVersion::requestUpdateInfo(std::function<void(const std::string& error)> callback) {
    const std::string url = CheckUpdateUrl();
    Log::Info("GateUrl: {0}", url);
    nlohmann::ordered_json body;
    body["device_id"] = Util::GetUdid();
    body["device_os"] = Util::GetDeviceOS();
    body["version"] = LocalVersion.String;
    body["pkg_version"] = InAppVersion.String;
    const auto manager = NetworkManager::Instance();
    if (!manager || manager->destroyed()) {
        callback("no NetworkManager in the scene to post the update check");
        return;
    }
    manager->PostJson(
        // Texts read from files need not be UTF-8; a bad byte goes out as U+FFFD, not as an error.
        url, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        [callback = std::move(callback)](const std::string& error, const std::string& answer) {
            Console::Log("checkupdate error: " + Excerpt(error));
            Console::Log("checkupdate answer: " + Excerpt(answer));
            if (!error.empty()) return callback(error);
            const std::string malformed = ApplyAnswer(answer);
            if (!malformed.empty()) Log::Warning("GameVersion: {0}", malformed);
            callback(malformed);
        },
        kCheckTimeoutSeconds);
}

void GameVersion::AskGate(std::function<void(const std::string& error)> callback) {
    requestUpdateInfo([callback = std::move(callback)](const std::string& error) {
        if (!callback) return;
        // The answer may arrive after a restart replaced the scripts that asked; their callback
        // then fails, and that is no failure of the check.
        try {
            callback(error);
        } catch (const std::exception& e) {
            Log::Warning("GameVersion.AskGate: the callback failed: {0}", Excerpt(e.what(), 512));
        }
    });
}

engine::Routine GameVersion::retryCheck() {
    co_await engine::WaitForSeconds(1);
    CheckUpdate();
}

void GameVersion::processPreReleaseUpdateCheck() {
    if (PreDownloader && PreDownloader->NeedDownloadPreRelease(LocalVersion)) {
        Main::RoutineHost().StartCoroutine(DownloadWith(PreDownloader));
    } else {
        Log::Info("PreReleaseVersion is up to date");
    }
}

}  // namespace rook
