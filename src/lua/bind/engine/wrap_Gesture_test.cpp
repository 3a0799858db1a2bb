// Gesture records from scripts: the records a real service raised for scripted fingers read
// the same from Lua, field by field, as natively; the kinds are the enumerations' numbers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaError.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "testing/GestureTest.h"

namespace rook::gesture {
namespace {

using TP = TouchPhase;

class LuaGestureTest : public GestureTest {
protected:
    template <class T>
    T Eval(const std::string& expression) {
        return env.DoString("return " + expression).at(0).As<T>();
    }
    lua::LuaEnv env;
};

TEST_F(LuaGestureTest, EveryFieldReadsAsTheServiceWroteIt) {
    // Picking finds the castle through the map camera, so the records carry what was picked.
    auto castle = engine::GameObject::Create("Castle");
    auto camera = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
    service->SetAutoSelect(true);
    service->AddCamera(camera, false);
    service->SetPicker([castle](const PickRequest&) { return castle; });
    Play({
        {1, 0, TP::Began, 100, 100}, {2, 0, TP::Moved, 140, 100}, {3, 0, TP::Moved, 200, 130},
        {4, 0, TP::Ended, 200, 130},
        {8, 0, TP::Began, 300, 300}, {8, 1, TP::Began, 400, 300}, {9, 1, TP::Moved, 460, 300},
        {10, 1, TP::Moved, 520, 300}, {11, 0, TP::Ended, 300, 300}, {11, 1, TP::Ended, 520, 300},
    });
    ASSERT_FALSE(Of(GestureType::DragEnd).empty());
    ASSERT_FALSE(Of(GestureType::PinchOut).empty());

    const struct Field {
        const char* name;
        std::function<double(const Gesture&)> native;
    } fields[] = {
        {"type", [](const Gesture& g) { return static_cast<double>(g.type); }},
        {"fingerIndex", [](const Gesture& g) { return g.fingerIndex; }},
        {"touchCount", [](const Gesture& g) { return g.touchCount; }},
        {"position.x", [](const Gesture& g) { return g.position.x; }},
        {"position.y", [](const Gesture& g) { return g.position.y; }},
        {"startPosition.x", [](const Gesture& g) { return g.startPosition.x; }},
        {"deltaPosition.x", [](const Gesture& g) { return g.deltaPosition.x; }},
        {"deltaPosition.y", [](const Gesture& g) { return g.deltaPosition.y; }},
        {"deltaTime", [](const Gesture& g) { return g.deltaTime; }},
        {"actionTime", [](const Gesture& g) { return g.actionTime; }},
        {"deltaPinch", [](const Gesture& g) { return g.deltaPinch; }},
        {"twistAngle", [](const Gesture& g) { return g.twistAngle; }},
        {"swipeVector.y", [](const Gesture& g) { return g.swipeVector.y; }},
        {"swipeLength", [](const Gesture& g) { return g.swipeLength; }},
        {"swipeSpeed", [](const Gesture& g) { return g.swipeSpeed; }},
        {"swipe", [](const Gesture& g) { return static_cast<double>(g.swipe); }},
        {"isGuiCamera and 1 or 0", [](const Gesture& g) { return g.isGuiCamera ? 1 : 0; }},
        {"isOverUIElement and 1 or 0", [](const Gesture& g) { return g.isOverUIElement ? 1 : 0; }},
    };
    for (const Gesture& g : records) {
        SCOPED_TRACE(GestureTypeName(g.type));
        env.SetGlobal("g", g);
        for (const Field& f : fields) {
            // The fields are floats both ways: equal to the last bit.
            EXPECT_EQ(Eval<double>("g." + std::string(f.name)), static_cast<double>(static_cast<float>(f.native(g))))
                << f.name;
        }
        EXPECT_EQ(Eval<bool>("g.pickedObject ~= nil and g.pickedObject.name == 'Castle'"), g.pickedObject == castle);
        EXPECT_EQ(Eval<bool>("g.pickedCamera ~= nil and g.pickedCamera == GameObject.Find('MapCamera'):GetComponent('Camera')"),
                  g.pickedCamera == camera);
    }

    // A script tells the kinds apart by the enumerations.
    env.SetGlobal("drag", Of(GestureType::DragEnd).back());
    env.SetGlobal("pinch", Of(GestureType::PinchOut).back());
    EXPECT_TRUE(Eval<bool>("drag.type == GestureType.DragEnd and drag.touchCount == 1 and drag.fingerIndex == 0"));
    EXPECT_TRUE(Eval<bool>("pinch.type == GestureType.PinchOut and pinch.deltaPinch > 0 and pinch.fingerIndex == -1"));
    ASSERT_EQ(Of(GestureType::DragEnd).back().pickedObject, castle);
    EXPECT_TRUE(Eval<bool>("drag.pickedObject.name == 'Castle' and not drag.isGuiCamera"));
}

TEST_F(LuaGestureTest, ARecordIsAValueScriptsOnlyRead) {
    Gesture g;
    g.type = GestureType::SwipeEnd;
    g.swipe = SwipeDirection::Up;
    g.position = {3, 4};
    env.SetGlobal("g", g);
    EXPECT_TRUE(Eval<bool>("g.type == GestureType.SwipeEnd and g.swipe == SwipeDirection.Up and g.pickedObject == nil"));
    // A vector read from it is a copy; its fields cannot be assigned.
    EXPECT_EQ(Eval<float>("(function() local p = g.position p.x = 99 return g.position.x end)()"), 3.0f);
    for (const char* write : {"g.touchCount = 2", "g.type = GestureType.Drag", "g.fingers = 1"}) {
        SCOPED_TRACE(write);
        EXPECT_THROW(env.DoString(write), lua::LuaError);
    }
    // Every kind has its number, in the order natively given, and each number one kind.
    EXPECT_EQ(Eval<int>("(function() local n = 0 for _ in pairs(GestureType) do n = n + 1 end return n end)()"),
              kGestureTypeCount);
    for (int k = 0; k < kGestureTypeCount; ++k) {
        const std::string name(GestureTypeName(static_cast<GestureType>(k)));
        EXPECT_EQ(Eval<int>("GestureType." + name), k) << name;
    }
}

}  // namespace
}  // namespace rook::gesture
