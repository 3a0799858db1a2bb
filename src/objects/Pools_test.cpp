// The generic pools and the particle group: ObjectPool of Lua values, GameObjectPool of scene
// objects, and ParticleNode playing the systems below it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "objects/GameObjectPool.h"
#include "objects/ParticleNode.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "platform/engine/scene/Transform.h"
#include "testing/EngineTest.h"

namespace rook {
namespace {

using engine::GameObject;
using engine::LogType;

// GoogleTest builds a new fixture for each test, so every test starts with its own Lua state and
// no globals from the one before.
class Pools : public engine::EngineTest {
protected:
    lua::LuaEnv env;
};

TEST_F(Pools, ObjectPoolHandsBackTheLastReleasedValueAndCallsItsCallbacks) {
    // The script sets countAll by hand because the pool never does; left at 0, countActive would
    // read 0 - 2 = -2 after the two releases. Releasing a and then b puts b on top, so b comes
    // back first.
    auto log = env.DoString(R"(
        local log = {}
        local pool = ObjectPool(function(v) log[#log + 1] = 'get ' .. v.n end,
                                function(v) log[#log + 1] = 'release ' .. v.n end)
        local a, b = {n = 'a'}, {n = 'b'}
        pool.countAll = 2
        pool:Release(a)
        pool:Release(b)
        log[#log + 1] = pool.countInactive .. ' ' .. pool.countActive
        assert(pool:Get() == b and pool:Get() == a)
        log[#log + 1] = pool.countInactive .. ' ' .. pool.countActive
        local ok, err = pcall(pool.Get, pool)
        log[#log + 1] = ok and 'got' or tostring(err):match('the pool is empty')
        return log)")[0].As<std::vector<std::string>>();
    // "2 0" is two parked and 2 - 2 = 0 active, and "0 2" is the reverse after both gets. The Get
    // on the empty pool throws before its callback runs, so the last entry is the caught error and
    // no third "get" line appears.
    EXPECT_EQ(log, (std::vector<std::string>{"release a", "release b", "2 0", "get b", "get a", "0 2",
                                             "the pool is empty"}));
}

TEST_F(Pools, ReleasingTheSameValueTwiceInARowIsReportedAndStillPushed) {
    // Release compares only with the top of the stack. The third release finds the other table
    // there and passes quietly, while the fourth finds t itself and is reported.
    const int inactive = env.DoString(R"(
        local pool = ObjectPool(nil, nil)
        local t = {}
        pool:Release(t)
        pool:Release({})
        pool:Release(t)          -- not on top: no report
        pool:Release(t)          -- on top: reported
        return pool.countInactive)")[0].As<int>();
    // All four releases count, though only two different tables are involved.
    EXPECT_EQ(inactive, 4);
    EXPECT_EQ(CountLogged(LogType::Error, "Internal error. Trying to destroy object that is already released to pool."), 1);
}

TEST_F(Pools, AGameObjectPoolOfNoneMakesItsFirstInstanceWhenAskedAndParksReturnedOnes) {
    auto prefab = GameObject::CreateTemplate("Shell");
    auto root = GameObject::Create("Pool")->transform();
    // The root stands away from the origin so that the parked position checked below can tell
    // world from local: a local zero under this root would read (5, 0, 0).
    root->SetPosition({5, 0, 0});
    GameObjectPool pool("shells", prefab, 0, root);
    EXPECT_EQ(pool.availableCount(), 0);
    EXPECT_EQ(root->childCount(), 0);

    auto first = pool.NextAvailableObject();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), root);
    EXPECT_EQ(pool.availableCount(), 0);

    first->transform()->SetPosition({1, 2, 3});
    first->transform()->SetLocalScale({2, 2, 2});
    // The name differs only in its capital letter, which is enough for the pool to refuse the
    // object. It has to stay active here so that the next return, with the right name, is what
    // parks it.
    pool.ReturnObjectToPool("Shells", first);
    EXPECT_EQ(CountLogged(LogType::Error, "Trying to add object to incorrect pool shells "), 1) << "names are exact";
    EXPECT_TRUE(first->activeSelf()) << "left alone";
    pool.ReturnObjectToPool("shells", first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->position(), engine::Vector3(0, 0, 0)) << "parked at the world origin";
    EXPECT_EQ(first->transform()->localScale(), engine::Vector3(1, 1, 1));
    // Getting the same pointer back shows that the parked instance is reused before a new one is
    // made.
    EXPECT_EQ(pool.NextAvailableObject(), first);
}

TEST_F(Pools, AGameObjectPoolMakesItsInitialInstancesAndSkipsDestroyedOnes) {
    auto prefab = GameObject::CreateTemplate("Shell");
    GameObjectPool pool("shells", prefab, 3, nullptr);
    EXPECT_EQ(pool.availableCount(), 3);
    auto a = pool.NextAvailableObject();
    auto b = pool.NextAvailableObject();
    EXPECT_NE(a, b);
    // The third take empties the pool, so once c is returned and destroyed the only parked entry
    // is a dead one. The next request has to pass over it and still give a live object.
    auto c = pool.NextAvailableObject();
    pool.ReturnObjectToPool("shells", c);
    engine::Object::DestroyImmediate(c);
    auto d = pool.NextAvailableObject();
    EXPECT_TRUE(engine::IsAlive(d)) << "a destroyed parked instance is not handed out";
    // A negative count and a null prefab are both refused in the constructor, whereas a null root,
    // as used above, is accepted.
    EXPECT_THROW(GameObjectPool("bad", prefab, -1, nullptr), std::invalid_argument);
    EXPECT_THROW(GameObjectPool("bad", nullptr, 1, nullptr), std::invalid_argument);
}

TEST_F(Pools, AScriptSeesTheParkedStackBottomFirstAsACopy) {
    auto prefab = GameObject::CreateTemplate("Shell");
    auto pool = std::make_shared<GameObjectPool>("shells", prefab, 0, nullptr);
    // The pool starts with none, so these two takes make two instances. Returning a before b
    // leaves a at the bottom and b on top.
    auto a = pool->NextAvailableObject();
    auto b = pool->NextAvailableObject();
    pool->ReturnObjectToPool("shells", a);
    pool->ReturnObjectToPool("shells", b);
    env.SetGlobal("pool", pool);
    // Each read of availableObjStack builds a new table, so clearing a slot in the first one does
    // not show in the later reads. Lua counts from 1, which makes index 1 the bottom of the stack.
    auto seen = env.DoString(R"(
        local parked = pool.availableObjStack
        local n = #parked
        parked[1] = nil  -- a copy: the pool keeps its instances
        return n, pool.availableObjStack[1], pool.availableObjStack[2], pool.availableCount
    )");
    EXPECT_EQ(seen[0].As<int>(), 2);
    EXPECT_EQ(seen[1].As<std::shared_ptr<GameObject>>(), a);
    EXPECT_EQ(seen[2].As<std::shared_ptr<GameObject>>(), b) << "the next handed out is the last";
    EXPECT_EQ(seen[3].As<int>(), 2);
    EXPECT_EQ(pool->NextAvailableObject(), b);
}

TEST_F(Pools, AParticleNodePlaysTheFirstCountSystemsInHierarchyOrder) {
    auto root = GameObject::Create("Effect");
    auto childA = GameObject::Create("A");
    auto childB = GameObject::Create("B");
    childA->transform()->SetParent(root->transform());
    childB->transform()->SetParent(root->transform());
    auto grand = GameObject::Create("A1");
    grand->transform()->SetParent(childA->transform());
    std::vector<std::shared_ptr<engine::ParticleSystem>> systems;
    // This list is the expected order: a parent comes before its children and A's whole branch
    // before B, so A1 precedes B although it was created last.
    for (const auto& go : {root, childA, grand, childB}) {
        auto ps = go->AddComponent<engine::ParticleSystem>();
        // Stopped first, so that a system found playing later was started by the node.
        ps->Stop(true);
        systems.push_back(ps);
    }
    // Switched off before the node is added, so the node's collection has to reach inactive
    // objects to find all four.
    childB->SetActive(false);
    auto node = root->AddComponent<ParticleNode>();
    ASSERT_EQ(node->_particleList.size(), 4u) << "inactive ones too";
    for (std::size_t i = 0; i < systems.size(); ++i) EXPECT_EQ(node->_particleList[i], systems[i]);

    node->_count = 2;
    node->Play();
    EXPECT_TRUE(systems[0]->isPlaying());
    EXPECT_TRUE(systems[1]->isPlaying());
    EXPECT_FALSE(systems[2]->isPlaying());
    // A count of 9 is cut to the 4 collected, with one error. The third system, left alone by the
    // count of 2, now starts.
    node->_count = 9;
    node->Play();
    EXPECT_EQ(CountLogged(LogType::Error, "is more than the 4 particle systems found"), 1);
    EXPECT_TRUE(systems[2]->isPlaying());
}

}  // namespace
}  // namespace rook
