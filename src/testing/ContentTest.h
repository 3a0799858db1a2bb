#pragma once
// Shared by the content tests: real in-app and document roots in a temporary folder of the
// test's own, an app package zipped from the in-app folder, and the console lines the test
// caused. Each test starts with the content unprepared, as a fresh process does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/device/PlayerPrefs.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "update/screen/LoadingTip.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook::testing {

namespace fs = std::filesystem;

// How the in-app root is given to the shell.
enum class RootKind {
    AndroidPackage,  // a zip archive with the content below "assets/"
    AndroidFolder,   // a folder with an "assets/" folder inside
    AndroidBare,     // a bare content folder on the Android build
    WindowsFolder,   // a desktop player's in-app folder
};

inline void PrintTo(RootKind kind, std::ostream* os);

inline std::string RootKindName(const ::testing::TestParamInfo<RootKind>& info) {
    switch (info.param) {
        case RootKind::AndroidPackage: return "AndroidPackage";
        case RootKind::AndroidFolder: return "AndroidFolder";
        case RootKind::AndroidBare: return "AndroidBare";
        case RootKind::WindowsFolder: return "WindowsFolder";
    }
    return "unknown";
}

inline void PrintTo(RootKind kind, std::ostream* os) { *os << RootKindName({kind, 0}); }

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Saved{engine::Platform::Current(), engine::Platform::InAppPath(), engine::Platform::PersistentDataPath(),
                       engine::Platform::DeviceDataPath(), Log::LogLevel, Log::Stage(), fs::current_path()};
        ForgetGateConfig();
        ForgetGateAnswer();
        ForgetPreparedContent();
        // A folder per test: the package bridge keeps its package open while the in-app path
        // stays the same, so a path reused by the next test would show it this test's package.
        static int tests = 0;
        root = fs::temp_directory_path() /
               ("rook-content-" + std::to_string(::getpid()) + "-" + std::to_string(++tests));
        fs::remove_all(root);
        content = root / "content";
        doc = root / "doc";
        fs::create_directories(content);
        fs::create_directories(doc);
        engine::Platform::SetPersistentDataPath(doc.string());
        engine::Platform::SetDeviceDataPath((root / "device").string());
        // A fresh device: no stored settings of an earlier test.
        engine::PlayerPrefs::Reload();
        // The console may be written from I/O threads (socket completions log).
        engine::Console::SetWriter([this](engine::LogType type, std::string_view text) {
            std::lock_guard<std::mutex> hold(linesLock);
            lines.emplace_back(type, std::string(text));
        });
    }
    // What a test changes of the process: it finds the platform, its folders, the working
    // folder and the log's threshold and stage as the test before it found them, and reads
    // the gate configuration, the gate's answer and the roots of its own content, not those
    // kept from another test's (whose folders and servers are gone).
    void TearDown() override {
        engine::Console::SetWriter({});
        ForgetGateConfig();
        ForgetGateAnswer();
        ForgetPreparedContent();
        fs::current_path(saved_.workingFolder);
        engine::Platform::Set(saved_.platform);
        engine::Platform::SetInAppPath(saved_.inApp);
        engine::Platform::SetPersistentDataPath(saved_.persistent);
        engine::Platform::SetDeviceDataPath(saved_.device);
        engine::PlayerPrefs::Reload();
        Log::LogLevel = saved_.logLevel;
        Log::SetStage(saved_.logStage);
        fs::remove_all(root);
    }
    static void ForgetGateConfig() {
        GateConfig::ins = nullptr;
        GateConfig::Stage = "Develop";
        GateConfig::useBackup = false;
        GateConfig::backupCDNIdx = 0;
        GateConfig::backupGate.clear();
    }
    // The update check's results, as before the first check of a run.
    static void ForgetGateAnswer() {
        GameVersion::LocalVersion = Version();
        GameVersion::InAppVersion = Version();
        GameVersion::RemoteVersion.reset();
        GameVersion::FormalServer = "formal";
        GameVersion::NeedEnterQueue = 0;
        GameVersion::ServerPrefix.clear();
        GameVersion::PreReleaseVersion = Version("0.0.0");
        GameVersion::IsWhiteDevice = false;
        GameVersion::UpdateType = UpdateType::NoUpdate;
        GameVersion::Country.clear();
        GameVersion::PreDownloader.reset();
        GameVersion::IsFirstCheck = true;
        GameVersion::retryCount = 0;
    }
    // The content as before boot: no roots, tips or platform answer of an earlier preparation.
    static void ForgetPreparedContent() {
        KResourceModule::Reset();
        LoadingTip::Reset();
        GameVersion::ResetPlatform();
        ResMgr::ResetLanguage();
    }

    static void Put(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A file of the in-app content (before UseRoot) and of the document root.
    void InApp(const std::string& rel, std::string_view bytes) { Put(content / rel, bytes); }
    void Doc(const std::string& rel, std::string_view bytes) { Put(doc / rel, bytes); }

    // Makes the content written so far the in-app root, given as `kind`. Later InApp calls
    // reach folder roots only.
    void UseRoot(RootKind kind) {
        switch (kind) {
            case RootKind::AndroidPackage: {
                const fs::path staging = root / "staging";
                fs::create_directories(staging);
                fs::copy(content, staging / "assets", fs::copy_options::recursive);
                const fs::path apk = root / "app.apk";
                Util::PackZip(staging.string(), apk.string());
                engine::Platform::Set(engine::RuntimePlatform::Android);
                engine::Platform::SetInAppPath(apk.string());
                break;
            }
            case RootKind::AndroidFolder: {
                const fs::path unpacked = root / "unpacked";
                fs::create_directories(unpacked);
                fs::rename(content, unpacked / "assets");
                content = unpacked / "assets";
                engine::Platform::Set(engine::RuntimePlatform::Android);
                engine::Platform::SetInAppPath(unpacked.string());
                break;
            }
            case RootKind::AndroidBare:
                engine::Platform::Set(engine::RuntimePlatform::Android);
                engine::Platform::SetInAppPath(content.string());
                break;
            case RootKind::WindowsFolder:
                engine::Platform::Set(engine::RuntimePlatform::WindowsPlayer);
                engine::Platform::SetInAppPath(content.string());
                break;
        }
    }

    bool Logged(std::string_view text) const {
        std::lock_guard<std::mutex> hold(linesLock);
        for (const auto& [type, line] : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string AllLines() const {
        std::lock_guard<std::mutex> hold(linesLock);
        std::string all;
        for (const auto& line : lines) all += line.second;
        return all;
    }

    fs::path root, content, doc;
    std::vector<std::pair<engine::LogType, std::string>> lines;
    mutable std::mutex linesLock;

private:
    struct Saved {
        engine::RuntimePlatform platform;
        std::string inApp, persistent, device;
        LogLevel logLevel;
        std::string logStage;
        fs::path workingFolder;
    };
    Saved saved_{};
};

}  // namespace rook::testing
