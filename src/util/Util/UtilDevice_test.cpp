#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/device/SystemInfo.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using engine::Platform;
using engine::RuntimePlatform;

struct PlatformCase {
    RuntimePlatform platform;
    bool android, editor, win, ios;
    const char* platformStr;
    const char* deviceOS;
};

TEST(UtilDevice, AnswersFollowThePlatformSetting) {
    const PlatformCase cases[] = {
        {RuntimePlatform::Android, true, false, false, false, "ANDROID", "Android"},
        {RuntimePlatform::IPhonePlayer, false, false, false, true, "IPHONE", "IOS"},
        {RuntimePlatform::WindowsPlayer, false, false, true, false, "WINDOWS", "WindowsPlayer"},
        {RuntimePlatform::WindowsEditor, false, true, false, false, "EDITOR", "Editor"},
        {RuntimePlatform::OSXEditor, false, true, false, false, "", "Editor"},
        {RuntimePlatform::LinuxEditor, false, true, false, false, "", "LinuxEditor"},
        {RuntimePlatform::OSXPlayer, false, false, false, false, "", "OSXPlayer"},
        {RuntimePlatform::LinuxPlayer, false, false, false, false, "", "LinuxPlayer"},
    };
    // The platform is process-wide: the tests after this one find it as it was.
    const RuntimePlatform before = Platform::Current();
    for (const auto& c : cases) {
        Platform::Set(c.platform);
        SCOPED_TRACE(Platform::Name(c.platform));
        EXPECT_EQ(Util::IsAndroid(), c.android);
        EXPECT_EQ(Util::IsEditor(), c.editor);
        EXPECT_EQ(Util::IsWin(), c.win);
        EXPECT_EQ(Util::IsIos(), c.ios);
        EXPECT_EQ(Util::GetPlatformStr(), c.platformStr);
        EXPECT_EQ(Util::GetDeviceOS(), c.deviceOS);
    }
    Platform::Set(before);
}

TEST(UtilDevice, AndroidByDefault) { EXPECT_TRUE(Util::IsAndroid()); }

TEST(UtilDevice, DeviceQueriesReadTheDevice) {
    engine::DeviceInfo d;
    d.uniqueIdentifier = "udid-{0}-1";
    d.model = "Pixel 7";
    d.systemLanguage = "ChineseSimplified";
    d.country = "TW";
    d.systemMemorySize = 7680;
    d.processorCount = 8;
    d.processorFrequency = 2850;
    engine::SystemInfo::SetDevice(d);
    Platform::SetPersistentDataPath("/data/app/files");

    std::vector<std::string> warnings;
    engine::Console::SetWriter([&](engine::LogType t, std::string_view s) {
        if (t == engine::LogType::Warning) warnings.emplace_back(s);
    });
    EXPECT_EQ(Util::GetDeviceId(), "udid-{0}-1");
    engine::Console::SetWriter({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("获取设备ID为 udid-{0}-1"), std::string::npos) << warnings[0];

    EXPECT_EQ(Util::GetUdid(), "udid-{0}-1");
    EXPECT_EQ(Util::GetDevice(), "Pixel 7");
    EXPECT_EQ(Util::GetDeviceMemory(), "7680");
    EXPECT_EQ(Util::GetProcessorCount(), 8);
    EXPECT_EQ(Util::GetSystemInfoProcessorFrequency(), 2850);
    EXPECT_EQ(Util::GetLocalLanguage(), "ChineseSimplified");
    EXPECT_EQ(Util::GetCountry(), "TW");
    EXPECT_EQ(Util::GetPlatformUrl(), "/data/app/files/");
    Util::SetMultiTouchEnabled(false);
    EXPECT_FALSE(engine::SystemInfo::multiTouchEnabled());
    Util::SetMultiTouchEnabled(true);
    EXPECT_TRUE(engine::SystemInfo::multiTouchEnabled());
}

TEST(UtilDevice, LocalAddressesAreOfTheAskedFamily) {
    in_addr v4;
    const std::string ip4 = Util::GetLocalIP(0);
    if (!ip4.empty()) {
        EXPECT_EQ(inet_pton(AF_INET, ip4.c_str(), &v4), 1) << ip4;
    }
    const std::string ip6 = Util::GetLocalIP(1);
    if (!ip6.empty()) {
        in6_addr v6;
        EXPECT_EQ(inet_pton(AF_INET6, ip6.substr(0, ip6.find('%')).c_str(), &v6), 1) << ip6;
    }
    EXPECT_EQ(Util::GetLocalIP(2), "");
    EXPECT_EQ(Util::GetLocalIP(-1), "");
}

}  // namespace
}  // namespace rook
