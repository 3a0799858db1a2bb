#include "sdk/CheckDeviceLevelUtil.h"

#include <gtest/gtest.h>

#include "platform/engine/device/Console.h"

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

}  // namespace
}  // namespace rook
