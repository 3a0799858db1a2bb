/*
 * Checks stage selection, address lookup, backup switching, country storage and host extraction
 * against small in-app files. The fixture tests write those files, choose a content root and let
 * the first query trigger the load. GateConfig keeps its state in static members, so these tests
 * count on starting with nothing loaded and the members at their defaults. Tests that step through
 * several stages load once and then assign GateConfig::Stage directly.
 */
#include "update/GateConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/device/PlayerPrefs.h"
#include "platform/engine/device/SystemInfo.h"
#include "testing/ContentTest.h"
#include "update/GameVersion.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ContentTest;
using testing::RootKind;

// The stages differ where the code branches. Develop has a number for the text conversion, ChinaQA
// has backups although it is not a production stage, ChinaProduction ends its backups with an
// empty entry, and KoreaProduction has no backups. One address sits at the root, outside every
// stage, for RawGet.
const char* kConfig = R"({
  "Develop": {
    "Gate": "http://127.0.0.1:18080",
    "Hotupdate": "http://127.0.0.1:18090",
    "Port": 42
  },
  "ChinaQA": {
    "Gate": "http://qa-gate.example.com:8080",
    "Hotupdate": "http://qa-cdn.example.com",
    "WhiteHotupdate": "http://qa-white.example.com",
    "BackupHotupdates": ["http://qa-b0.example.com", "http://qa-b1.example.com"]
  },
  "ChinaProduction": {
    "Gate": "https://Gate.Example.com:8443/entry",
    "ExamineGate": "https://examine.example.com",
    "QueueServer": "https://queue.example.com",
    "Hotupdate": "https://cdn.example.com",
    "WhiteHotupdate": "https://white.example.com",
    "BackupHotupdates": ["https://b0.example.com", "https://b1.example.com", ""]
  },
  "KoreaProduction": {
    "Gate": "https://kr-gate.example.com",
    "Hotupdate": "https://kr-cdn.example.com"
  },
  "WindowsHotupdateUrl": "https://win.example.com"
})";

class GateConfigTest : public ContentTest {
protected:
    // Only prepares the files; the load happens at the test's first query.
    void UseStage(const std::string& stage) {
        InApp("stage", stage);
        InApp("configServer.json", kConfig);
        UseRoot(RootKind::WindowsFolder);
    }
};

TEST_F(GateConfigTest, StageFileNamesTheStageOnce) {
    // The spaces and the line break must be trimmed, or the stage would match no key in the
    // configuration.
    UseStage("  ChinaProduction\r\n");
    EXPECT_EQ(GateConfig::GetStage(), "ChinaProduction");
    EXPECT_TRUE(GateConfig::IsProduction());
    EXPECT_FALSE(GateConfig::IsDev());
    EXPECT_EQ(GateConfig::GateUrl(), "https://Gate.Example.com:8443/entry");
    // The host is lower-cased and loses its port and path, while GateUrl above returns the
    // configured text unchanged.
    EXPECT_EQ(GateConfig::GateHost(), "gate.example.com");
    EXPECT_EQ(GateConfig::ExamineGateUrl(), "https://examine.example.com");
    EXPECT_EQ(GateConfig::QueueServerUrl(), "https://queue.example.com");
    EXPECT_EQ(GateConfig::RawGet("WindowsHotupdateUrl"), "https://win.example.com");
    // The first query fixed the stage for the run.
    InApp("stage", "Develop");
    EXPECT_EQ(GateConfig::GetStage(), "ChinaProduction");
}

TEST_F(GateConfigTest, MissingStageFileLeavesDevelop) {
    // No "stage" file is written, so Stage keeps its initial value.
    InApp("configServer.json", kConfig);
    UseRoot(RootKind::WindowsFolder);
    EXPECT_EQ(GateConfig::GetStage(), "Develop");
    EXPECT_TRUE(GateConfig::IsDev());
    EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:18080");
    // The JSON number 42 comes back as the text "42".
    EXPECT_EQ(GateConfig::GetValue("Port"), "42");
    EXPECT_EQ(GateConfig::GetValue("Missing"), std::nullopt);
    // An object member comes back as its JSON dump.
    EXPECT_EQ(GateConfig::RawGet("Develop"), GateConfig::ins["Develop"].dump());
}

TEST_F(GateConfigTest, StageMissingFromTheConfigurationGivesNullAddresses) {
    UseStage("JapanProduction");
    // The null from the missing stage passes through GateUrl into HostOf, so the host is null as
    // well and nothing throws.
    EXPECT_EQ(GateConfig::GateUrl(), std::nullopt);
    EXPECT_EQ(GateConfig::GateHost(), std::nullopt);
    EXPECT_EQ(GateConfig::HotUpdateUrl(), std::nullopt);
    EXPECT_EQ(GateConfig::WhiteHotupdateUrl(), std::nullopt);
    EXPECT_TRUE(GateConfig::Config().is_null());
    // The message has to appear although the stage name contains "Production", which is why the
    // code logs it as an error.
    EXPECT_TRUE(Logged("configServer.json has no settings for the stage \"JapanProduction\""));
}

TEST_F(GateConfigTest, BrokenConfigurationIsNamed) {
    struct {
        std::optional<std::string> json;  // nullopt: no file
        std::string says;
    } cases[] = {
        {std::nullopt, "Not exist StreamingAssets path: configServer.json"},
        {"{ \"Develop\": ", "configServer.json is not valid JSON"},
        {"[\"Develop\"]", "configServer.json is not a JSON object"},
    };
    UseRoot(RootKind::WindowsFolder);
    for (const auto& c : cases) {
        // Removes the previous round's file, so that the case without JSON really finds none.
        fs::remove(content / "configServer.json");
        if (c.json) InApp("configServer.json", *c.json);
        try {
            GateConfig::GateUrl();
            ADD_FAILURE() << c.says;
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
        // A failed load must leave `ins` null, since that is what makes the next query try again.
        EXPECT_TRUE(GateConfig::ins.is_null());
    }
    // A repaired file loads on the next query.
    InApp("configServer.json", kConfig);
    EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:18080");
}

TEST_F(GateConfigTest, BackupGateOnlyOnProductionStages) {
    struct {
        const char* stage;
        bool useBackup;
        const char* backupGate;
        const char* gate;
    } cases[] = {
        {"ChinaProduction", true, "backup.example.com:443:x", "https://backup.example.com:443"},
        {"ChinaProduction", true, "backup.example.com:8080:x", "http://backup.example.com:8080"},
        {"ChinaProduction", true, "backup.example.com:8080", "https://Gate.Example.com:8443/entry"},
        {"ChinaProduction", true, "a:443:x:y", "https://Gate.Example.com:8443/entry"},
        {"ChinaProduction", false, "backup.example.com:443:x", "https://Gate.Example.com:8443/entry"},
        {"ChinaQA", true, "backup.example.com:443:x", "http://qa-gate.example.com:8080"},
    };
    UseStage("ChinaProduction");
    // Loads before the loop, because a first load inside it would replace the assigned Stage with
    // the text of the "stage" file.
    GateConfig::LoadFromJson();
    // The rows with two and four parts do not parse and fall back to the stage's "Gate". The
    // ChinaQA row has a valid backup, but the stage is not a production one.
    for (const auto& c : cases) {
        GateConfig::Stage = c.stage;
        GateConfig::useBackup = c.useBackup;
        GateConfig::backupGate = c.backupGate;
        EXPECT_EQ(GateConfig::GateUrl(), c.gate) << c.stage << " " << c.backupGate;
        EXPECT_EQ(GateConfig::GetBackupHost(), c.backupGate);
    }
    GateConfig::Stage = "ChinaProduction";
    GateConfig::useBackup = true;
    GateConfig::backupGate = "backup.example.com:443:x";
    // GateHost follows the switch to the backup, while DefaultGateHost keeps reading the stage's
    // "Gate".
    EXPECT_EQ(GateConfig::GateHost(), "backup.example.com");
    EXPECT_EQ(GateConfig::DefaultGateHost(), "gate.example.com");
    EXPECT_TRUE(GateConfig::IsUseBackup());
}

TEST_F(GateConfigTest, BackupHotUpdateHostsByIndex) {
    struct {
        const char* stage;
        int32_t index;
        const char* host;
    } cases[] = {
        {"ChinaProduction", 0, "https://cdn.example.com"},
        {"ChinaProduction", 1, "https://b1.example.com"},
        {"ChinaProduction", 2, "https://cdn.example.com"},  // an empty entry
        {"ChinaProduction", 3, "https://b0.example.com"},
        {"ChinaProduction", 4, "https://b1.example.com"},
        {"KoreaProduction", 1, "https://kr-cdn.example.com"},  // no backups
        {"ChinaQA", 1, "http://qa-cdn.example.com"},             // not production
        {"ChinaProduction", -1, "https://cdn.example.com"},
    };
    UseStage("ChinaProduction");
    // Loaded first for the same reason as in the gate test: the loop assigns Stage itself.
    GateConfig::LoadFromJson();
    // ChinaProduction has three entries, so index 4 wraps to 4 % 3 = 1. Index 2 hits the empty
    // entry and index -1 is below 1, so both give the primary host.
    for (const auto& c : cases) {
        GateConfig::Stage = c.stage;
        GateConfig::backupCDNIdx = c.index;
        EXPECT_EQ(GateConfig::HotUpdateUrl(), c.host) << c.stage << " " << c.index;
    }
}

TEST_F(GateConfigTest, NextCdnOnlyOnProductionStages) {
    UseStage("ChinaQA");
    // This call also triggers the load, so the Stage assigned below is not overwritten later.
    GateConfig::UseNextCDN();
    EXPECT_EQ(GateConfig::backupCDNIdx, 0);
    GateConfig::Stage = "ChinaProduction";
    GateConfig::UseNextCDN();
    // The index is now 1, which picks the second entry; entry 0 is first reached at index 3.
    EXPECT_EQ(GateConfig::HotUpdateUrl(), "https://b1.example.com");
    GateConfig::backupCDNIdx = std::numeric_limits<int32_t>::max();
    // One more step from the largest value must leave the index where it is.
    GateConfig::UseNextCDN();
    EXPECT_EQ(GateConfig::backupCDNIdx, std::numeric_limits<int32_t>::max());
}

TEST_F(GateConfigTest, ReadsThroughTheAppPackage) {
    // The same queries through the Android package root, again with a line break to trim.
    InApp("stage", "ChinaQA\n");
    InApp("configServer.json", kConfig);
    UseRoot(RootKind::AndroidPackage);
    EXPECT_EQ(GateConfig::GetStage(), "ChinaQA");
    EXPECT_EQ(GateConfig::GateUrl(), "http://qa-gate.example.com:8080");
}

TEST_F(GateConfigTest, CountryIsStoredOnceKnown) {
    auto device = engine::SystemInfo::Device();
    device.country = "DE";
    engine::SystemInfo::SetDevice(device);
    // Nothing is stored yet, so the answer comes from the device and is written to PlayerPrefs on
    // the way.
    EXPECT_EQ(GateConfig::GetCountry(), "DE");
    EXPECT_EQ(engine::PlayerPrefs::GetString("__my_country"), "DE");
    // Reads the preferences file itself, to show that the value reached the disk and not just
    // memory.
    EXPECT_THAT(Read(engine::PlayerPrefs::FilePath()), HasSubstr("DE"));
    // The stored country wins over the device's.
    device.country = "FR";
    engine::SystemInfo::SetDevice(device);
    EXPECT_EQ(GateConfig::GetCountry(), "DE");
    GateConfig::SetCountry("KR");
    EXPECT_EQ(GateConfig::GetCountry(), "KR");

    GameVersion::Country = "KR";
    // Clears only the value held for this run; the stored "KR" must survive.
    GateConfig::CleanCountryInfo();
    EXPECT_EQ(GameVersion::Country, "");
    EXPECT_EQ(engine::PlayerPrefs::GetString("__my_country"), "KR");
}

// A plain TEST without the fixture, because HostOf works on its argument alone and loads no files.
TEST(GateHostOf, UrlForms) {
    struct {
        std::optional<std::string> url;
        std::optional<std::string> host;
    } cases[] = {
        {"http://127.0.0.1:18080", "127.0.0.1"},
        {"https://User:pw@Gate.Example.com:8443/a/b?q=1", "gate.example.com"},
        {"http://[::1]:8080/x", "[::1]"},
        {"http://host", "host"},
        {"host:8080", std::nullopt},
        {"http://", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // The rows cover user info with mixed case, a bracketed IPv6 address with a port, a URL
    // without a port, text without "://", an empty host and a null URL.
    for (const auto& c : cases) EXPECT_EQ(GateConfig::HostOf(c.url), c.host) << c.url.value_or("(null)");
}

}  // namespace
}  // namespace rook
