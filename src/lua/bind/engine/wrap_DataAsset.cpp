// Data assets for scripts: a new record of a registered kind, its JSON text, and saving it.

#include <string>
#include <string_view>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/DataAsset.h"

ROOK_SCRIPT_FACE(DataAsset) {
    using rook::engine::DataAsset;
    rook::lua::ClassBuilder<DataAsset>(env, "DataAsset")
        .Base<rook::engine::Object>()
        .Function("CreateInstance", &DataAsset::CreateInstance)
        .Property("dataType", [](const DataAsset& a) { return std::string(a.dataType()); })
        .Method("ToJson", &DataAsset::ToJson)
        .Method("Save", &DataAsset::Save);
}
