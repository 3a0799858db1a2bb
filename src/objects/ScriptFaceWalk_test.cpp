// The objects family's classes walked from Lua against docs/lua/objects.md.

#include <gtest/gtest.h>

#include "lua/bind/LuaEnv.h"
#include "objects/ObjectManager.h"
#include "testing/EngineTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class ObjectsFaceWalkTest : public engine::EngineTest {
protected:
    void TearDown() override {
        ObjectManager::Instance().DestroyAll();
        EngineTest::TearDown();
    }
};

TEST_F(ObjectsFaceWalkTest, EveryMemberIsWhereTheReferenceSays) {
    lua::LuaEnv env;
    // ObjData records come only from templates the resource manager instantiates; the
    // manager's own tests read their fields.
    const auto problems = testing::WalkFamily(
        env, "objects",
        {
            {"ObjectPool", "ObjectPool(nil, nil)"},
            {"GameObjectPool", "GameObjectPool('walk', GameObject('walk template'), 0, nil)"},
            {"PoolInfo", "PoolInfo()"},
            {"ParticleNode", "GameObject('walk node'):AddComponent('ParticleNode')"},
            {"LoadMap", "GameObject('walk map'):AddComponent('LoadMap')"},
            {"MapData", "MapData()"},
            {"MapResourceInfo", "MapResourceInfo()"},
            {"ConinentInfo", "ConinentInfo()"},
            {"Country", "Country()"},
            {"MapMeshData", "MapMeshData(Color(1, 0, 0, 1))"},
        });
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
