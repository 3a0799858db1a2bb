#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "lua/bind/LuaEnv.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

template <class T>
T Eval(lua::LuaEnv& env, const std::string& expression) {
    return env.DoString("return " + expression)[0].As<T>();
}

TEST(LuaUtil, BytesTravelAsLuaStrings) {
    lua::LuaEnv env;
    EXPECT_TRUE(Eval<bool>(env, "Util.UnzipBytes(Util.Zip('a\\0b\\255')) == 'a\\0b\\255'"));
    EXPECT_EQ(Eval<std::string>(env, "Util.md5('')"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Eval<std::string>(env, "Util.FromBase64String('aGk=')"), "hi");
    EXPECT_EQ(Eval<int>(env, "Util.ComputeHash('hero')"), Util::ComputeHash("hero"));
    EXPECT_EQ(Eval<int>(env, "#Util.NameBytes('ui/main')"), static_cast<int>(Util::NameBytes("ui/main").size()));
}

TEST(LuaUtil, NumericConversionsTakeScriptValues) {
    lua::LuaEnv env;
    struct Case {
        const char* expression;
        int64_t expected;
    };
    const Case cases[] = {{"Util.Int(nil)", 0},      {"Util.Int(2.5)", 2},        {"Util.Int(3.5)", 4},
                          {"Util.Int('12')", 12},    {"Util.Long(2^40)", 1LL << 40}, {"Util.Long(9007199254740993)", 9007199254740993LL}};
    for (const auto& c : cases) EXPECT_EQ(Eval<int64_t>(env, c.expression), c.expected) << c.expression;
    EXPECT_DOUBLE_EQ(Eval<double>(env, "Util.Float(1.005)"), Util::Float(1.005));
    EXPECT_THROW(env.DoString("return Util.Int({})"), lua::LuaError);
    EXPECT_THROW(env.DoString("return Util.Int(2^40)"), lua::LuaError);
    EXPECT_TRUE(Eval<bool>(env, "math.type(Util.Random(1, 3)) == 'integer' and math.type(Util.Random(1.5, 2)) == 'float'"));
}

TEST(LuaUtil, FileFailuresBecomeLuaErrorsNamingThePath) {
    lua::LuaEnv env;
    const fs::path dir = fs::temp_directory_path() / ("rook-wrap-util-" + std::to_string(::getpid()));
    env.SetGlobal("dir", dir.string());
    env.DoString("Util.EnsureHaveDir(dir)  Util.WriteFile(dir .. '/a.bin', 'xyz')");
    EXPECT_EQ(Eval<int64_t>(env, "Util.fileSize(dir .. '/a.bin')"), 3);
    try {
        env.DoString("return Util.md5file(dir .. '/missing.bin')");
        ADD_FAILURE() << "md5file of a missing file passed";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("md5file() fail"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}

TEST(LuaUtil, CallMethodAnswersTheResultsOrNothing) {
    lua::LuaEnv env;
    env.DoString("t = {sub = {add = function(a, b) return a + b, 'sum' end}}");
    EXPECT_TRUE(Eval<bool>(env, "select('#', Util.CallMethod(t, 'sub.missing')) == 0"));
    EXPECT_TRUE(Eval<bool>(env, "(function() local n, s = Util.CallMethod(t, 'sub.add', 2, 3) return n == 5 and s == 'sum' end)()"));
    EXPECT_THROW(env.DoString("Util.CallMethod({f = function() error('boom') end}, 'f')"), lua::LuaError);
}

}  // namespace
}  // namespace rook
