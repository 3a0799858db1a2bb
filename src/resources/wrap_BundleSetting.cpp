// Pack settings for scripts: BundleSetting() makes an empty one; every field reads and writes
// as a field. BundlePackStrategy is a global table of its numbers.

#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/BundleSetting.h"

ROOK_SCRIPT_FACE(BundleSetting) {
    using rook::BundlePackStrategy;
    using rook::BundleSetting;
    rook::lua::ExposeEnum(env, "BundlePackStrategy",
                          {{"LastDir", static_cast<lua_Integer>(BundlePackStrategy::LastDir)},
                           {"SubDirOrFile", static_cast<lua_Integer>(BundlePackStrategy::SubDirOrFile)},
                           {"SingleFile", static_cast<lua_Integer>(BundlePackStrategy::SingleFile)}});
    rook::lua::ClassBuilder<BundleSetting>(env, "BundleSetting")
        .Constructor<>()
        .Field("Dir", &BundleSetting::Dir)
        .Field("Strategy", &BundleSetting::Strategy)
        .Field("UsedMD5Name", &BundleSetting::UsedMD5Name)
        .Field("SingleNameStrip", &BundleSetting::SingleNameStrip)
        .Field("Ignores", &BundleSetting::Ignores);
}
