#include "sdk/CheckDeviceLevelUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/SystemInfo.h"

namespace rook {
namespace {

TEST(CheckDeviceLevelUtil, RatesByVendorProcessorsAndMemory) {
    engine::Console::SetWriter([](engine::LogType, std::string_view) {});
    const struct {
        const char* name;
        DeviceSpecs specs;  // vendor, processors, graphics memory, system memory
        DeviceLevel level;
    } cases[] = {
        {"Intel graphics whatever else", {0x8086, 16, 12000, 32000}, DeviceLevel::Low},
        {"four processors", {0x10DE, 4, 12000, 32000}, DeviceLevel::Low},
        {"five processors, graphics 1999", {0x10DE, 5, 1999, 32000}, DeviceLevel::Low},
        {"graphics 2000, memory 4000", {0x10DE, 8, 2000, 4000}, DeviceLevel::Mid},
        {"graphics 5999, memory 3999", {0x10DE, 8, 5999, 3999}, DeviceLevel::Low},
        {"graphics 6000, memory 8000", {0x10DE, 8, 6000, 8000}, DeviceLevel::High},
        {"graphics 6000, memory 7999", {0x10DE, 8, 6000, 7999}, DeviceLevel::Mid},
        {"graphics 6000, memory 4000", {0x10DE, 8, 6000, 4000}, DeviceLevel::Mid},
        {"graphics 6000, memory 3999", {0x10DE, 8, 6000, 3999}, DeviceLevel::Low},
        {"no graphics device", {0, 8, 0, 16000}, DeviceLevel::Low},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDeviceLevelUtil::Rate(c.specs), c.level) << c.name;
    engine::Console::SetWriter({});
}

// The device figures are process-wide: each test puts back the device it found, and catches
// the console lines the rating writes.
class DeviceLevelOfTheDevice : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = engine::SystemInfo::Device();
        engine::Console::SetWriter([this](engine::LogType, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        engine::Console::SetWriter({});
        engine::SystemInfo::SetDevice(saved_);
    }
    static engine::DeviceInfo Device(int vendor, int processors, int graphicsMemory, int systemMemory) {
        engine::DeviceInfo d;
        d.graphicsDeviceVendorID = vendor;
        d.processorCount = processors;
        d.graphicsMemorySize = graphicsMemory;
        d.systemMemorySize = systemMemory;
        return d;
    }

    std::vector<std::string> lines;

private:
    engine::DeviceInfo saved_;
};

TEST_F(DeviceLevelOfTheDevice, TheCheckWeighsTheDevicesOwnFigures) {
    const struct {
        const char* name;
        engine::DeviceInfo device;
        DeviceLevel level;
        std::vector<std::string> console;
    } cases[] = {
        {"a large phone", Device(0x5143, 8, 8192, 11800), DeviceLevel::High, {"CPU核心数:8", "显存:8192", "内存:11800"}},
        {"a mid phone", Device(0x13B5, 8, 3000, 5800), DeviceLevel::Mid, {"CPU核心数:8", "显存:3000", "内存:5800"}},
        {"Intel graphics", Device(0x8086, 16, 16000, 32000), DeviceLevel::Low, {}},
        {"a quad core", Device(0x10DE, 4, 16000, 32000), DeviceLevel::Low, {"CPU核心数:4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        engine::SystemInfo::SetDevice(c.device);
        EXPECT_EQ(CheckDeviceLevelUtil::GetDevicePerformanceLevel(), c.level);
        EXPECT_EQ(lines, c.console);
    }
}

// MemTotal of /proc/meminfo in megabytes, 0 where the file is not there.
int MemTotalMegabytes() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) == 0) return static_cast<int>(std::atoll(line.c_str() + 9) / 1024);
    }
    return 0;
}

TEST_F(DeviceLevelOfTheDevice, TheHostsRealFiguresAreRead) {
    const engine::DeviceInfo host = engine::SystemInfo::FromHost();
    EXPECT_GT(host.processorCount, 0);
    EXPECT_LT(host.processorCount, 1 << 16);
    EXPECT_GT(host.systemMemorySize, 0);
    EXPECT_LT(host.systemMemorySize, 1 << 30);  // below a petabyte: megabytes, not bytes
    if (const int memTotal = MemTotalMegabytes(); memTotal > 0) {
        EXPECT_NEAR(host.systemMemorySize, memTotal, 1);
    }
    // The software renderer: no card of any vendor, drawing in the machine's own memory.
    EXPECT_EQ(host.graphicsDeviceVendorID, 0);
    EXPECT_FALSE(host.graphicsDeviceName.empty());
    EXPECT_FALSE(host.graphicsDeviceVendor.empty());
    EXPECT_EQ(host.graphicsMemorySize, host.systemMemorySize);

    engine::SystemInfo::SetDevice(host);
    const DeviceLevel level = CheckDeviceLevelUtil::GetDevicePerformanceLevel();
    // The figures it weighed are the host's, whatever they are.
    std::vector<std::string> weighed{"CPU核心数:" + std::to_string(host.processorCount)};
    if (host.processorCount > 4) {
        weighed.push_back("显存:" + std::to_string(host.graphicsMemorySize));
        weighed.push_back("内存:" + std::to_string(host.systemMemorySize));
    }
    EXPECT_EQ(lines, weighed);
    // A machine that plays well is not taken for a weak phone.
    if (host.processorCount > 4 && host.systemMemorySize >= 8000) {
        EXPECT_EQ(level, DeviceLevel::High);
    }
}

}  // namespace
}  // namespace rook
