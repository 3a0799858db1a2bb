#include "util/GlitchmoorTool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/crash/CrashReporter.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/device/SystemInfo.h"
#include "util/Log.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using crash::CrashReporter;

// The crash service is set up once per process, so a test checks what changes, not whether it
// was ever set up; the folders and the log's stage go back to what the test found.
class GlitchmoorToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedInApp_ = engine::Platform::InAppPath();
        savedPersistent_ = engine::Platform::PersistentDataPath();
        savedDevice_ = engine::Platform::DeviceDataPath();
        savedStage_ = Log::Stage();
        root = fs::temp_directory_path() / ("rook-crash-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "app");
        fs::create_directories(root / "doc");
        std::ofstream(root / "app" / "version.txt") << "1.0.0";
        std::ofstream(root / "doc" / "version.txt") << "1.0.7";
        engine::Platform::SetInAppPath((root / "app").string());
        engine::Platform::SetPersistentDataPath((root / "doc").string());
        engine::Platform::SetDeviceDataPath((root / "device").string());
        engine::Console::SetWriter([](engine::LogType, std::string_view) {});
        GlitchmoorTool::AppId = "crash-app-1";
    }
    void TearDown() override {
        engine::Console::SetWriter({});
        Log::SetStage(savedStage_);
        engine::Platform::SetInAppPath(savedInApp_);
        engine::Platform::SetPersistentDataPath(savedPersistent_);
        engine::Platform::SetDeviceDataPath(savedDevice_);
        fs::remove_all(root);
    }
    fs::path root;

private:
    std::string savedInApp_, savedPersistent_, savedDevice_, savedStage_;
};

TEST_F(GlitchmoorToolTest, TaiwanStagesLeaveTheServiceAlone) {
    const bool wasInitialized = CrashReporter::initialized();
    const std::string version = CrashReporter::appVersion();
    const std::string user = CrashReporter::userId();
    for (const char* stage : {"TaiWanProduction", "TaiWanRelease"}) {
        Log::SetStage(stage);
        GlitchmoorTool::Instance().InitGlitchmoorSDK();
        EXPECT_EQ(CrashReporter::initialized(), wasInitialized) << stage;
        EXPECT_EQ(CrashReporter::appVersion(), version) << stage;
        EXPECT_EQ(CrashReporter::userId(), user) << stage;
    }
}

TEST_F(GlitchmoorToolTest, StartsTheServiceWithVersionLabelUserAndLogHook) {
    Log::SetStage("ChinaRelease");
    GlitchmoorTool::Instance().InitGlitchmoorSDK();
    EXPECT_TRUE(CrashReporter::initialized());
    EXPECT_FALSE(CrashReporter::debugMode());
    EXPECT_EQ(CrashReporter::appId(), "crash-app-1");
    EXPECT_EQ(CrashReporter::appVersion(), "1.0.0-1.0.7");
    EXPECT_EQ(CrashReporter::userId(), engine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_TRUE(CrashReporter::exceptionHandlerEnabled());
    Log::Info("remember me");
    ASSERT_FALSE(CrashReporter::recentLogs().empty());
    EXPECT_NE(CrashReporter::recentLogs().back().find("remember me"), std::string::npos);
    GlitchmoorTool::Instance().SetUserId("player-9");
    EXPECT_EQ(CrashReporter::userId(), "player-9");
}

TEST_F(GlitchmoorToolTest, MissingVersionFilesGiveEmptyParts) {
    fs::remove(root / "doc" / "version.txt");
    EXPECT_EQ(GlitchmoorTool::AppVersionLabel(), "1.0.0-");
}

TEST_F(GlitchmoorToolTest, UncaughtExceptionLeavesAReport) {
    const fs::path reports = engine::Platform::DeviceDataPath() + "crash_reports";
    EXPECT_EXIT(
        {
            GlitchmoorTool::Instance().InitGlitchmoorSDK();
            Log::Info("last words");
            // Escaping a thread, an exception reaches the terminate handler.
            std::thread([] { throw std::runtime_error("kaboom"); }).join();
        },
        ::testing::ExitedWithCode(134), "");
    ASSERT_TRUE(fs::exists(reports));
    std::string report;
    for (auto& e : fs::directory_iterator(reports)) {
        std::ifstream in(e.path());
        report.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(report.find("reason: uncaught exception: kaboom"), std::string::npos) << report;
    EXPECT_NE(report.find("last words"), std::string::npos);
    fs::remove_all(reports);
}

}  // namespace
}  // namespace rook
