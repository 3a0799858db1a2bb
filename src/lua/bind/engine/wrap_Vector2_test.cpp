#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/math/Rect.h"

namespace rook::lua {
namespace {

TEST(LuaValueTypes, Vector2ColorAndRectAreValues) {
    LuaEnv env;
    EXPECT_TRUE(env.DoString(R"(
        local v = Vector2(3, 4)
        assert(v.x == 3 and v.magnitude == 5 and v + Vector2.one == Vector2(4, 5) and 2 * v == v * 2)
        assert(tostring(Vector2(1, 2)) == '(1.00, 2.00)')
        local c = Color(1, 0.5, 0)
        assert(c.a == 1 and c.g == 0.5 and Color.red == Color(1, 0, 0, 1) and Color.clear.a == 0)
        local r = Rect(10, 20, 30, 40)
        assert(r.xMax == 40 and r.yMax == 60)
        r.width = 5
        assert(r.width == 5 and r.xMax == 15)
        return true)")[0].As<bool>());
    EXPECT_EQ(env.DoString("return Rect(1, 2, 3, 4)")[0].As<engine::Rect>(), (engine::Rect{1, 2, 3, 4}));
    EXPECT_EQ(env.DoString("return Color(0, 0, 1, 0.5)")[0].As<engine::Color>(), (engine::Color{0, 0, 1, 0.5f}));
    EXPECT_THROW(env.DoString("return Vector2(1, 2) * 'x'"), LuaError);
}

}  // namespace
}  // namespace rook::lua
