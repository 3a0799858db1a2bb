// The device rating for scripts: CheckDeviceLevelUtil.GetDevicePerformanceLevel() answers a
// number of the DeviceLevel table.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/CheckDeviceLevelUtil.h"

ROOK_SCRIPT_FACE(CheckDeviceLevelUtil) {
    using rook::DeviceLevel;
    rook::lua::ExposeEnum(env, "DeviceLevel",
                          {{"Low", static_cast<int>(DeviceLevel::Low)},
                           {"Mid", static_cast<int>(DeviceLevel::Mid)},
                           {"High", static_cast<int>(DeviceLevel::High)}});
    rook::lua::ClassBuilder<rook::CheckDeviceLevelUtil>(env, "CheckDeviceLevelUtil")
        .Function("GetDevicePerformanceLevel", &rook::CheckDeviceLevelUtil::GetDevicePerformanceLevel);
}
