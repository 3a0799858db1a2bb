#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "platform/engine/math/Math.h"

namespace rook::lua {
namespace {

TEST(LuaVector3, IsAValueWithArithmetic) {
    LuaEnv env;
    EXPECT_TRUE(env.DoString(R"(
        local a = Vector3(1, 2, 2)
        local b = Vector3(0, 0, 0)
        b.x = 10
        assert(b.x == 10 and b == Vector3.right * 10)
        assert(a.magnitude == 3 and (a + Vector3.one) == Vector3(2, 3, 3))
        assert(a * 2 == 2 * a and (a - a) == Vector3.zero and -a == Vector3(-1, -2, -2) and a / 2 == Vector3(0.5, 1, 1))
        assert(Vector3.Dot(Vector3.right, Vector3.up) == 0 and Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward)
        assert(Vector3.Distance(Vector3.zero, Vector3(0, 3, 4)) == 5 and Vector3(3, 0, 0).normalized == Vector3.right)
        assert(Vector3.Lerp(Vector3.zero, Vector3(10, 0, 0), 0.25).x == 2.5 and Vector3(1, 2).z == 0)
        assert(tostring(a) == '(1.00, 2.00, 2.00)')
        return true)")[0].As<bool>());
    EXPECT_EQ(env.MakeRef(engine::Vector3(1, 2, 3)).Get<float>("z"), 3.0f);
    EXPECT_EQ(env.DoString("return Vector3(4, 5, 6)")[0].As<engine::Vector3>(), engine::Vector3(4, 5, 6));
    EXPECT_THROW(env.DoString("return Vector3.one * 'x'"), LuaError);
}

}  // namespace
}  // namespace rook::lua
