// Bundle reference records for scripts, as ResMgr.bundleRefs hands them out: copies, so a
// script reads the books and cannot change them. Assets lists the record's registry entries;
// Del() on one drops it from its registry as a full release of the bundle would.

#include <memory>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/ISAsset.h"
#include "resources/RefInfo.h"

ROOK_SCRIPT_FACE(RefInfo) {
    using rook::ISAsset;
    using rook::RefInfo;
    rook::lua::ClassBuilder<ISAsset>(env, "ISAsset").Method("Del", &ISAsset::Del);
    rook::lua::ClassBuilder<RefInfo>(env, "RefInfo")
        .Property("RelPath", [](const RefInfo& info) { return info.RelPath; })
        .Property("RefCount", [](const RefInfo& info) { return info.RefCount; })
        .Property("UsedAt", [](const RefInfo& info) { return info.UsedAt; })
        .Property("Assets", [](const RefInfo& info) {
            return std::vector<std::shared_ptr<ISAsset>>(info.Assets.begin(), info.Assets.end());
        });
}
