#pragma once
// How capable the device is, as the SDK's client library rates it for scripts.

#include <cstdint>

namespace rook {

enum class DeviceLevel : int32_t { Low = 0, Mid = 1, High = 2 };

}  // namespace rook
