#pragma once
// Debug switches for scripts. Lua debugging and UI hot reload are not offered by this shell:
// the switches read off whatever was set; a set value is kept aside and changes nothing.

#include <cstdint>

namespace rook {

class Debugger {
public:
    static bool LuaDebugEnable() { return false; }
    static void SetLuaDebugEnable(bool enable) { luaDebugEnable_ = enable ? 1 : 0; }
    static int32_t ConnectType() { return 0; }
    static void SetConnectType(int32_t type) { connectType_ = type; }
    static bool HotReloadUIEnable() { return false; }
    static void SetHotReloadUIEnable(bool /*enable*/, bool /*persistent*/) {}

private:
    static inline int32_t luaDebugEnable_ = -1;
    static inline int32_t connectType_ = -1;
};

}  // namespace rook
