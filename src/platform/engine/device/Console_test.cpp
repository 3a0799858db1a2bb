#include "platform/engine/device/Console.h"

#include <gtest/gtest.h>

#include "platform/engine/device/Platform.h"
#include "platform/engine/device/SystemInfo.h"

namespace rook::engine {
namespace {

TEST(Console, ReadableFormDropsSeparatorsAndMarksChannels) {
    const std::string entry = "[10:00:00.0000]line one\nline two\n\n=================================================================\n\n";
    EXPECT_EQ(Console::Readable(LogType::Log, entry), "[10:00:00.0000]line one\n  line two");
    EXPECT_EQ(Console::Readable(LogType::Warning, "w"), "W w");
    EXPECT_EQ(Console::Readable(LogType::Error, "e"), "E e");
}

TEST(Platform, NamesRoundTripAndEditorFlag) {
    for (auto p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::WindowsPlayer,
                   RuntimePlatform::OSXPlayer, RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsEditor,
                   RuntimePlatform::OSXEditor, RuntimePlatform::LinuxEditor})
        EXPECT_EQ(Platform::Parse(Platform::Name(p)), p);
    EXPECT_FALSE(Platform::Parse("symbian"));
    const RuntimePlatform platform = Platform::Current();
    const std::string persistent = Platform::PersistentDataPath();
    const std::string device = Platform::DeviceDataPath();
    Platform::Set(RuntimePlatform::WindowsEditor);
    EXPECT_TRUE(Platform::IsEditor());
    Platform::SetPersistentDataPath("/tmp/x/doc");
    Platform::SetDeviceDataPath("");  // unset: beside the document folder
    EXPECT_EQ(Platform::PersistentDataPath(), "/tmp/x/doc/");
    EXPECT_EQ(Platform::DeviceDataPath(), "/tmp/x/doc.device/");
    Platform::Set(platform);
    Platform::SetPersistentDataPath(persistent);
    Platform::SetDeviceDataPath(device);
}

TEST(Platform, TheBuildIsAndroidUnlessSet) {
    // The default holds in a fresh process; with other tests before it, one may have set it.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) GTEST_SKIP() << "needs a process of its own";
    EXPECT_EQ(Platform::Current(), RuntimePlatform::Android);
}

TEST(SystemInfo, LocaleParts) {
    struct {
        const char* locale;
        const char* language;
        const char* country;
    } cases[] = {{"en_US.UTF-8", "English", "US"}, {"zh_TW.UTF-8", "Chinese", "TW"}, {"C", "English", "US"},
                 {"", "English", "US"},            {"th_TH", "Thai", "TH"},         {"de_1", "German", "US"}};
    for (auto& c : cases) {
        EXPECT_EQ(SystemInfo::LanguageName(c.locale), c.language) << c.locale;
        EXPECT_EQ(SystemInfo::CountryCode(c.locale), c.country) << c.locale;
    }
    EXPECT_GT(SystemInfo::processorCount(), 0);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);
    EXPECT_FALSE(SystemInfo::deviceUniqueIdentifier().empty());
}

}  // namespace
}  // namespace rook::engine
