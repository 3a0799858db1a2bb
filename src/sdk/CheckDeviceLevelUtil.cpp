#include "sdk/CheckDeviceLevelUtil.h"

#include <string>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/SystemInfo.h"

namespace rook {

DeviceSpecs DeviceSpecs::Current() {
    DeviceSpecs specs;
    specs.graphicsDeviceVendorID = engine::SystemInfo::graphicsDeviceVendorID();
    specs.graphicsMemorySize = engine::SystemInfo::graphicsMemorySize();
    specs.processorCount = engine::SystemInfo::processorCount();
    specs.systemMemorySize = engine::SystemInfo::systemMemorySize();
    return specs;
}

DeviceLevel CheckDeviceLevelUtil::GetDevicePerformanceLevel() { return Rate(DeviceSpecs::Current()); }

DeviceLevel CheckDeviceLevelUtil::Rate(const DeviceSpecs& specs) {
    if (specs.graphicsDeviceVendorID == IntelVendorID) return DeviceLevel::Low;
    engine::Console::Log("CPU核心数:" + std::to_string(specs.processorCount));
    if (specs.processorCount <= 4) return DeviceLevel::Low;
    engine::Console::Log("显存:" + std::to_string(specs.graphicsMemorySize));
    engine::Console::Log("内存:" + std::to_string(specs.systemMemorySize));
    if (specs.graphicsMemorySize < 6000) {
        if (specs.graphicsMemorySize < 2000) return DeviceLevel::Low;
        return specs.systemMemorySize >= 4000 ? DeviceLevel::Mid : DeviceLevel::Low;
    }
    if (specs.systemMemorySize >= 8000) return DeviceLevel::High;
    return specs.systemMemorySize >= 4000 ? DeviceLevel::Mid : DeviceLevel::Low;
}

}  // namespace rook
