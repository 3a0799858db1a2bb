#pragma once
// The device rating of the SDK's client library: graphics vendor, processor count, graphics
// and system memory decide Low, Mid or High.

#include <cstdint>

#include "sdk/DeviceLevel.h"

namespace rook {

// What the rating looks at; memory sizes in megabytes.
struct DeviceSpecs {
    int32_t graphicsDeviceVendorID = 0;
    int32_t processorCount = 0;
    int32_t graphicsMemorySize = 0;
    int32_t systemMemorySize = 0;

    // This device, as SystemInfo reports it (the headless player's software renderer gives
    // the graphics figures: vendor 0, graphics memory as large as the system memory).
    static DeviceSpecs Current();
};

class CheckDeviceLevelUtil {
public:
    // Integrated Intel graphics rate Low whatever else the device has.
    static constexpr int32_t IntelVendorID = 0x8086;

    static DeviceLevel GetDevicePerformanceLevel();
    // Writes the figures it weighs to the engine console, as the library does.
    static DeviceLevel Rate(const DeviceSpecs& specs);
};

}  // namespace rook
