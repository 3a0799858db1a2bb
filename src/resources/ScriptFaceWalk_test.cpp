// The resource classes walked from Lua against docs/lua/resources.md, over a booted Android
// package so that the instances scripts meet exist: the resource manager, a path, a pack
// setting, a bundle's reference record and one of its registry entries.

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/assets/TextAsset.h"
#include "resources/LoadedSAssets.h"
#include "testing/BundleContentTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class ResourcesFaceWalk : public testing::BundleContentTest {};

TEST_F(ResourcesFaceWalk, EveryMemberIsWhereTheReferenceSays) {
    Packs(testing::kPacks);
    Manifest(nlohmann::json::object());
    Boot();
    // A record with one registry entry, so RefInfo and ISAsset have objects to walk.
    LoadedSAssets::Add<engine::TextAsset>("walk/note.txt", std::make_shared<engine::TextAsset>("x", "note"), "walk/bundle");
    lua::LuaEnv env;
    // KResourceModule, BundleConfig, BundleEditor and LoadedSAssets have class-level members
    // only; the enumerations are values.
    const auto problems = testing::WalkFamily(env, "resources",
                                              {
                                                  {"ResMgr", "ResMgr.Instance"},
                                                  {"ResourcePath", "ResourcePath('version.txt')"},
                                                  {"BundleSetting", "BundleSetting()"},
                                                  {"RefInfo", "ResMgr.bundleRefs['walk/bundle']"},
                                                  {"ISAsset", "ResMgr.bundleRefs['walk/bundle'].Assets[1]"},
                                              });
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
