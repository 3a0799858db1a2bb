// The object manager on the virtual clock, driven from Lua as the game's scripts drive it.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "objects/ObjectManagerTest.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"

namespace rook {
namespace {

using engine::GameObject;
using engine::IsAlive;
using testing::kMarker;

class ObjectManagerScripts : public testing::ObjectManagerTest {
protected:
    // Runs a chunk with `M` bound to ObjectManager.Instance; answers its first result.
    template <class T = void>
    T Run(const std::string& chunk) {
        auto results = env.DoString("local M = ObjectManager.Instance\n" + chunk, "=test");
        if constexpr (!std::is_void_v<T>) {
            if (results.empty()) throw std::runtime_error("the chunk answered nothing");
            return results[0].template As<T>();
        }
    }
    std::shared_ptr<GameObject> Obj(int id) { return Manager().GetObjById(id); }

    lua::LuaEnv env;
};

TEST_F(ObjectManagerScripts, ARecycledObjectComesBackFirstAtTheParkingPosition) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:SetPos(id, 1, 2, 3)\n"
                            "M:RecycleObj(id, 0, false)\n"
                            "return id");
    ASSERT_NE(id, 0);
    ASSERT_TRUE(IsAlive(Obj(id)));
    EXPECT_FALSE(Obj(id)->activeSelf()) << "parked inactive";
    EXPECT_EQ(Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')"), id);
    EXPECT_TRUE(Obj(id)->activeSelf());
    EXPECT_EQ(Obj(id)->transform()->position(), engine::Vector3(10000, 10000, 10000));
    EXPECT_FALSE(Obj(id)->transform()->parent()) << "returned without the pool root, it stays where it was";
    EXPECT_TRUE(Manager().GetObjData(id)->isUsed);
    // Nothing idle now: a new instance.
    const int other = Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')");
    EXPECT_NE(other, id);
    EXPECT_NE(other, 0);
}

TEST_F(ObjectManagerScripts, IdleObjectsAreReusedFirstReturnedFirst) {
    const std::string t = kMarker;
    auto ids = Run<std::vector<int>>("local a, b, c = M:CreateOrGetObj('" + t + "'), M:CreateOrGetObj('" + t +
                                     "'), M:CreateOrGetObj('" + t +
                                     "')\n"
                                     "M:RecycleObj(b, 0, true); M:RecycleObj(a, 0, true); M:RecycleObj(c, 0, true)\n"
                                     "return {b, a, c, M:CreateOrGetObj('" + t + "'), M:CreateOrGetObj('" + t +
                                     "'), M:CreateOrGetObj('" + t + "')}");
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(std::vector<int>(ids.begin() + 3, ids.end()), std::vector<int>(ids.begin(), ids.begin() + 3));
}

TEST_F(ObjectManagerScripts, ADelayedRecycleWaitsForItsWholeSecondAndIsDestroyedAfterItsDestroyTime) {
    RunUntil(100.7);
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:RecycleObj(id, 5, true)\n"
                            "return id");
    auto obj = Obj(id);
    EXPECT_EQ(Manager().GetObjData(id)->RecycleTimeSamp, 100);
    EXPECT_TRUE(obj->activeSelf()) << "waiting: still active";
    EXPECT_EQ(obj->transform()->parent()->gameObject()->name(), "ObjectPool");
    RunUntil(104.95);
    EXPECT_TRUE(obj->activeSelf());
    RunUntil(105.0);
    EXPECT_FALSE(obj->activeSelf()) << "recycled in the first frame of second 105";
    // Destroy time 105 + 8 = 113: alive up to it, gone in the first pass at or after it.
    RunUntil(113.0);
    ASSERT_TRUE(Manager().GetObjData(id));
    while (Manager().GetObjData(id) && engine::Time::timeAsDouble() < 130) Frame();
    EXPECT_FALSE(Manager().GetObjData(id));
    EXPECT_LT(engine::Time::timeAsDouble(), 113.0 + ObjectManager::kDestroyPassSeconds + 0.1);
    Frame();
    EXPECT_FALSE(IsAlive(obj)) << "the engine destroys it at the end of the frame";
}

TEST_F(ObjectManagerScripts, AnObjectHandedOutAgainBeforeItsDestroyTimeStays) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:RecycleObj(id, 2, false)\n"
                            "return id");
    RunUntil(3.0);
    ASSERT_FALSE(Obj(id)->activeSelf());
    EXPECT_EQ(Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')"), id);
    RunUntil(20.0);
    EXPECT_TRUE(Manager().GetObjData(id));
    EXPECT_TRUE(IsAlive(Obj(id)));
}

TEST_F(ObjectManagerScripts, ObjectsRecycledInOneSecondAreDestroyedSixtyAPass) {
    RunUntil(0.5);
    const auto ids = Run<std::vector<int>>("local ids = {}\n"
                                           "for i = 1, 150 do ids[i] = M:CreateOrGetObj('" +
                                           std::string(kMarker) +
                                           "') end\n"
                                           "for i = 1, 150 do M:RecycleObj(ids[i], 0, true) end\n"
                                           "return ids");
    ASSERT_EQ(ids.size(), 150u);
    // The changes of the known count, with the game time each was seen at.
    std::vector<std::pair<int, double>> drops;
    int last = Known(ids);
    while (last > 0 && engine::Time::timeAsDouble() < 40) {
        Frame();
        if (const int now = Known(ids); now != last) {
            drops.emplace_back(last - now, engine::Time::timeAsDouble());
            last = now;
        }
    }
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[0].first, 60);
    EXPECT_EQ(drops[1].first, 60);
    EXPECT_EQ(drops[2].first, 30);
    EXPECT_GE(drops[0].second, 8.0) << "destroy time 0 + 8";
    for (std::size_t i = 1; i < drops.size(); ++i) {
        EXPECT_NEAR(drops[i].second - drops[i - 1].second, ObjectManager::kDestroyPassSeconds, 0.05)
            << "consecutive passes";
    }
}

TEST_F(ObjectManagerScripts, MoveOneToPoolRefusesObjectsInUseAndUnknownIds) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:MoveOneToPool(id)\n"
                            "M:MoveOneToPool(0)\n"
                            "M:MoveOneToPool(-5)\n"
                            "return id");
    EXPECT_EQ(Lines("该物体正在使用中"), 1);
    EXPECT_EQ(Lines("回收ID异常  0"), 1);
    EXPECT_EQ(Lines("回收ID异常  -5"), 1);
    EXPECT_TRUE(Obj(id)->activeSelf());
    EXPECT_TRUE(Manager().GetObjData(id)->isUsed);
    EXPECT_NE(Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')"), id) << "not put on the idle list";
}

TEST_F(ObjectManagerScripts, AfterDestroyAllAndInitADelayedRecycleIsHandledAtItsDeadline) {
    const auto before = Run<std::vector<int>>("local a = M:CreateOrGetObj('" + std::string(kMarker) +
                                              "')\n"
                                              "local b = M:CreateOrGetObj('" + std::string(kMarker) +
                                              "')\n"
                                              "M:RecycleObj(b, 0, true)\n"
                                              "M:RecycleObj(a, 4, false)\n"
                                              "return {a, b}");
    auto a = Obj(before[0]), b = Obj(before[1]);
    auto oldRoot = GameObject::Find("ObjectPool");
    Manager().DestroyAll();
    EXPECT_FALSE(IsAlive(a));
    EXPECT_FALSE(IsAlive(b)) << "pooled objects go too";
    EXPECT_FALSE(IsAlive(oldRoot));
    EXPECT_EQ(Known(before), 0);

    RunUntil(2.2);
    const int id = Run<int>("M:Init()\n"
                            "local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:RecycleObj(id, 3, true)\n"
                            "return id");
    RunUntil(4.9);
    EXPECT_TRUE(Obj(id)->activeSelf()) << "the old deadline (4) is forgotten";
    RunUntil(5.0);
    EXPECT_FALSE(Obj(id)->activeSelf());
    auto root = GameObject::Find("ObjectPool");
    ASSERT_TRUE(root);
    EXPECT_NE(root, oldRoot);
    EXPECT_EQ(Obj(id)->transform()->parent(), root->transform()) << "under the new root";
    EXPECT_EQ(Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')"), id);
}

TEST_F(ObjectManagerScripts, AnIdleObjectDestroyedBehindTheManagersBackIsNotHandedOut) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:RecycleObj(id, 0, true)\n"
                            "return id");
    engine::Object::DestroyImmediate(Obj(id));
    const int again = Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')");
    EXPECT_EQ(Lines("发生错误============================="), 1);
    EXPECT_EQ(Lines(std::string(kMarker) + "      0"), 1);
    EXPECT_NE(again, id);
    EXPECT_TRUE(IsAlive(Obj(again)));
    EXPECT_FALSE(Manager().GetObjData(id)) << "forgotten";
}

TEST_F(ObjectManagerScripts, AnUnknownTemplateGivesNoId) {
    EXPECT_EQ(Run<int>("return M:CreateOrGetObj('ui/units/none.prefab')"), 0);
    EXPECT_TRUE(Logged("ui/units/none.prefab"));
}

TEST_F(ObjectManagerScripts, SettersChangeTheObjectOfTheirId) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:SetPos(id, 1, 2, 3)\n"
                            "M:SetObjName(id, 'renamed')\n"
                            "M:SetDetailScale(id, 1, 2, 4)\n"
                            "M:SetObjLayer(id, 9, true)\n"
                            "return id");
    auto obj = Obj(id);
    auto t = obj->transform();
    EXPECT_EQ(t->position(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(obj->name(), "renamed");
    EXPECT_EQ(t->localScale(), engine::Vector3(1, 2, 4));
    EXPECT_EQ(obj->layer(), 9);
    EXPECT_EQ(t->GetChild(0)->gameObject()->layer(), 9);
    EXPECT_EQ(t->GetChild(0)->GetChild(0)->gameObject()->layer(), 9) << "every descendant";

    Run("M:SetScale(" + std::to_string(id) + ", 3)");
    EXPECT_EQ(t->localScale(), engine::Vector3(3));
    Run("M:SetRota(" + std::to_string(id) + ", 0, 90, 0)");
    EXPECT_NEAR(t->localEulerAngles().y, 90.0f, 1e-3f);
    Run("M:Rotate(" + std::to_string(id) + ", 0, 90, 0)");
    EXPECT_NEAR(t->localEulerAngles().y, 180.0f, 1e-3f);
    Run("M:SetObjLayer(" + std::to_string(id) + ", 4, false)");
    EXPECT_EQ(obj->layer(), 4);
    EXPECT_EQ(t->GetChild(0)->gameObject()->layer(), 9);

    // Parents: by id keeps the world position, by transform the local one.
    const int parent = Run<int>("local p = M:CreateOrGetObj('ui/units/tower.prefab'); M:SetPos(p, 10, 0, 0); return p");
    Run("M:SetParentById(" + std::to_string(id) + ", " + std::to_string(parent) + ")");
    EXPECT_EQ(t->parent(), Obj(parent)->transform());
    EXPECT_EQ(t->position(), engine::Vector3(1, 2, 3));
    Run("M:SetLocalPos(" + std::to_string(id) + ", 0, 1, 0)");
    EXPECT_EQ(t->position(), engine::Vector3(10, 1, 0));
    auto holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 0, 5});
    env.SetGlobal("holder", holder->transform());
    Run("M:SetParent(" + std::to_string(id) + ", holder)");
    EXPECT_EQ(t->localPosition(), engine::Vector3(0, 1, 0));
    EXPECT_EQ(t->position(), engine::Vector3(0, 1, 5));
    Run("M:SetActive(" + std::to_string(id) + ", false)");
    EXPECT_FALSE(obj->activeSelf());
    env.SetGlobal("found", Manager().GetComponent(id, "Transform"));
    EXPECT_TRUE(Run<bool>("return found == M:GetObjById(" + std::to_string(id) + ").transform"));
}

TEST_F(ObjectManagerScripts, UnknownAndDestroyedIdsChangeNothingAndSayWhy) {
    const int id = Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')");
    const int gone = Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')");
    engine::Object::DestroyImmediate(Obj(gone));
    struct Case {
        std::string call;
        const char* line;  // besides GetObjById's warning for unknown ids
    } cases[] = {
        {"M:SetParentById(424242, " + std::to_string(id) + ")", "该对象已经不存在SetParentById"},
        {"M:SetParentById(" + std::to_string(id) + ", 424242)", "对象已被销毁"},
        {"M:SetParentById(" + std::to_string(id) + ", " + std::to_string(gone) + ")", "对象已被销毁"},
        {"M:SetActive(" + std::to_string(gone) + ", true)", "对象已被销毁"},
        {"M:SetParent(" + std::to_string(gone) + ", nil)", "对象已被销毁"},
        {"M:SetPos(424242, 1, 1, 1)", "该对象已经不存在GetObjById"},
        {"M:SetPos(" + std::to_string(gone) + ", 1, 1, 1)", nullptr},
        {"assert(M:GetComponent(" + std::to_string(gone) + ", 'Transform') == nil)", "没有找到该对象"},
        {"assert(M:GetObjById(424242) == nil)", "该对象已经不存在GetObjById"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const int before = c.line ? Lines(c.line) : 0;
        Run(c.call);
        if (c.line) {
            EXPECT_EQ(Lines(c.line), before + 1);
        }
    }
    EXPECT_FALSE(Obj(id)->transform()->parent());
    EXPECT_TRUE(Obj(id)->activeSelf());
}

TEST_F(ObjectManagerScripts, ImmediatelyDestroyForgetsTheIdAtOnce) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:RecycleObj(id, 0, true)\n"
                            "M:ImmediatelyDestroy(id)\n"
                            "return id");
    auto obj = Manager().GetObjData(id);
    EXPECT_FALSE(obj);
    EXPECT_NE(Run<int>("return M:CreateOrGetObj('" + std::string(kMarker) + "')"), id) << "off the idle list too";
}

TEST_F(ObjectManagerScripts, ABrokenFrameTimeDoesNotStopTheDestroyPasses) {
    const int id = Run<int>("local id = M:CreateOrGetObj('" + std::string(kMarker) +
                            "')\n"
                            "M:RecycleObj(id, 0, true)\n"
                            "M:OnUpdate(0/0)\n"
                            "M:OnUpdate(-1)\n"
                            "return id");
    RunUntil(13.0);
    EXPECT_FALSE(Manager().GetObjData(id));
}

}  // namespace
}  // namespace rook
