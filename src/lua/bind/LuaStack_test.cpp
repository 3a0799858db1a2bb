/*
 * Checks how C++ values convert to and from the Lua stack, using a real environment. Values travel
 * both ways: Eval runs a Lua expression and reads its result as a C++ type, while MakeRef pushes a
 * C++ value whose Lua form is then inspected. Failures are matched by message text through
 * ErrorReading, because the wording tells a script author what was wrong.
 */
#include "lua/bind/LuaStack.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/bind/LuaEnv.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class LuaStackTest : public ::testing::Test {
protected:
    LuaRef Eval(const std::string& expression) { return env.DoString("return " + expression).at(0); }

    // The conversion error of the value of `expression` read as T ("" when it converts).
    template <class T>
    std::string ErrorReading(const std::string& expression) {
        // Only LuaError is caught, so an exception of another type fails the test instead of
        // passing as a conversion message.
        try {
            Eval(expression).As<T>();
        } catch (const LuaError& e) {
            return e.message();
        }
        return "";
    }

    // GoogleTest builds the fixture anew for each test, so globals and registry entries do not
    // carry over.
    LuaEnv env;
};

TEST_F(LuaStackTest, ScalarsConvertStrictly) {
    EXPECT_EQ(Eval("7").As<int>(), 7);
    EXPECT_EQ(Eval("7.0").As<int>(), 7);
    // Lua's power operator yields a float, so this also shows a large float with an exact integer
    // value being accepted.
    EXPECT_EQ(Eval("2^53").As<std::int64_t>(), 9007199254740992);
    EXPECT_DOUBLE_EQ(Eval("0.25").As<double>(), 0.25);
    EXPECT_EQ(Eval("true").As<bool>(), true);
    EXPECT_EQ(Eval("12").As<std::string>(), "12");
    // The explicit length 3 keeps the embedded zero byte, at which a plain C string would end.
    EXPECT_EQ(Eval("'a\\0b'").As<std::string>(), std::string("a\0b", 3));
    // A 64-bit unsigned target skips the range check and wraps, while the 32-bit one below rejects
    // the same -1.
    EXPECT_EQ(Eval("-1").As<std::uint64_t>(), UINT64_MAX);

    const struct {
        std::string value;
        std::string error;
    } cases[] = {{"7.5", "number has no integer representation"},
                 {"'7'", "number expected, got string"},
                 {"nil", "number expected, got nil"},
                 {"2^31", "integer 2147483648 out of range"},
                 {"-1", "integer -1 out of range"}};
    EXPECT_THAT(ErrorReading<int>(cases[0].value), HasSubstr(cases[0].error));
    EXPECT_THAT(ErrorReading<int>(cases[1].value), HasSubstr(cases[1].error));
    EXPECT_THAT(ErrorReading<int>(cases[2].value), HasSubstr(cases[2].error));
    // The largest int32_t is 2147483647, so 2^31 is the first value past it.
    EXPECT_THAT(ErrorReading<std::int32_t>(cases[3].value), HasSubstr(cases[3].error));
    EXPECT_THAT(ErrorReading<std::uint32_t>(cases[4].value), HasSubstr(cases[4].error));
    EXPECT_THAT(ErrorReading<bool>("1"), HasSubstr("boolean expected, got number"));
    EXPECT_THAT(ErrorReading<std::string>("{}"), HasSubstr("string expected, got table"));
    EXPECT_THAT(ErrorReading<std::uint8_t>("256"), HasSubstr("out of range"));
}

enum class Kind { A = 1, B = 5 };

TEST_F(LuaStackTest, EnumsAndOptionalsRoundTrip) {
    EXPECT_EQ(Eval("5").As<Kind>(), Kind::B);
    EXPECT_EQ(env.MakeRef(Kind::A).As<int>(), 1);
    EXPECT_EQ(Eval("nil").As<std::optional<int>>(), std::nullopt);
    EXPECT_EQ(Eval("3").As<std::optional<int>>(), 3);
    EXPECT_TRUE(env.MakeRef(std::optional<std::string>()).isNil());
    // An optional passes on the inner type's message, which does not mention that nil would do as
    // well.
    EXPECT_THAT(ErrorReading<std::optional<int>>("'x'"), HasSubstr("number expected"));
}

TEST_F(LuaStackTest, ContainersAreTables) {
    EXPECT_EQ(Eval("{ 1, 2, 3 }").As<std::vector<int>>(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Eval("{ {'a'}, {}, {'b', 'c'} }").As<std::vector<std::vector<std::string>>>(),
              (std::vector<std::vector<std::string>>{{"a"}, {}, {"b", "c"}}));
    // The number key 10 is read as the text "10", which sorts before "hp".
    EXPECT_EQ((Eval("{ hp = 3, [10] = 4 }").As<std::map<std::string, int>>()), (std::map<std::string, int>{{"10", 4}, {"hp", 3}}));
    EXPECT_EQ((Eval("{ [2] = 'b', [1] = 'a' }").As<std::unordered_map<int, std::string>>()),
              (std::unordered_map<int, std::string>{{1, "a"}, {2, "b"}}));
    EXPECT_THAT(ErrorReading<std::vector<int>>("{ 1, 'two', 3 }"), HasSubstr("element 2: number expected, got string"));
    EXPECT_THAT(ErrorReading<std::vector<int>>("'list'"), HasSubstr("table expected, got string"));

    LuaRef pushed = env.MakeRef(std::vector<std::string>{"x", "y"});
    EXPECT_EQ(pushed.Length(), 2u);
    EXPECT_EQ(pushed.Get<std::string>(1), "x");
    LuaRef map = env.MakeRef(std::map<int, bool>{{3, true}});
    EXPECT_EQ(map.Get<bool>(3), true);
    // 0.0 / 0.0 is NaN, which a Lua table cannot take as a key; CheckTableKey refuses it before
    // the raw set.
    EXPECT_THROW(env.MakeRef(std::map<double, int>{{0.0 / 0.0, 1}}), ConversionError);
}

}  // namespace
}  // namespace rook::lua
