#include "lua/bind/modules/BuiltinModules.h"

#include "lua/bind/modules/CJsonModule.h"
#include "lua/bind/modules/PbBuffer.h"
#include "lua/bind/modules/PbConv.h"
#include "lua/bind/modules/PbIo.h"
#include "lua/bind/modules/PbModule.h"
#include "lua/bind/modules/PbSlice.h"
#include "lua/bind/modules/PbUnsafe.h"
#include "lua/bind/modules/Protoc.h"
#include "lua/bind/modules/SqliteModule.h"

namespace rook::lua {

std::span<const BuiltinModule> BuiltinModules() {
    static constexpr BuiltinModule kModules[] = {
        {"pb", &OpenPb},
        {"pb.slice", &OpenPbSlice},
        {"pb.buffer", &OpenPbBuffer},
        {"pb.conv", &OpenPbConv},
        {"pb.io", &OpenPbIo},
        {"pb.unsafe", &OpenPbUnsafe},
        {"protoc", &OpenProtoc},
        {"sqlite", &OpenSqlite},
        {"CJson", &OpenCJson},
        {"CJson.safe", &OpenCJsonSafe},
    };
    return kModules;
}

void RegisterBuiltinModules(LuaEnv& env) {
    for (const BuiltinModule& m : BuiltinModules()) env.RegisterModule(m.name, m.open);
}

}  // namespace rook::lua
