// ResourcePath as scripts see it: its lookups read as fields of the object, the relative path
// is a field scripts may change.

#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "resources/KResourceModule.h"
#include "resources/ResourcePath.h"
#include "testing/ContentTest.h"
#include "testing/ScriptFaceReference.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using testing::ContentTest;
using testing::RootKind;

class LuaResourcePath : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // In both roots and gzip-compressed, so that every lookup has a value.
        InApp("list", Util::Zip("a=b=1\n"));
        Doc("list", Util::Zip("a=b=2\n"));
        UseRoot(RootKind::WindowsFolder);
        KResourceModule::Instance(false);
    }
};

TEST_F(LuaResourcePath, EveryLookupIsAFieldOfTheObject) {
    lua::LuaEnv env;
    for (const auto& p : testing::WalkFamily(env, "resources", {{"ResourcePath", "ResourcePath('list')"}}, {"ResourcePath"})) {
        ADD_FAILURE() << p;
    }
    lua::LuaRef path = env.DoString("return ResourcePath('list')")[0];
    env.SetGlobal("p", path);
    // With the file in both roots every lookup has a value, and each is text.
    const char* fields[] = {"RelativePath",         "UnsafePathInApp",   "UnsafePathInDocument", "PathInApp",
                            "PathInDocument",       "CurrentPath",       "DocumentContent",      "InAppContent",
                            "DocumentUnzipContent", "InAppUnzipContent", "DocumentMD5"};
    for (const char* name : fields) {
        EXPECT_EQ(env.DoString(std::string("return type(p.") + name + ")")[0].As<std::string>(), "string") << name;
    }

    const ResourcePath native("list");
    struct Case {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"p.UnsafePathInDocument .. ''", native.UnsafePathInDocument()},
        {"p.PathInApp", *native.PathInApp()},
        {"p.CurrentPath", *native.CurrentPath()},
        {"p.DocumentUnzipContent", "a=b=2\n"},
        {"p.InAppUnzipContent", "a=b=1\n"},
        {"p.DocumentMD5", *native.DocumentMD5()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(env.DoString(std::string("return ") + c.expression)[0].As<std::string>(), c.expected) << c.expression;
    }
    EXPECT_TRUE(env.DoString("return ResourcePath('absent').PathInApp == nil")[0].As<bool>());
}

TEST_F(LuaResourcePath, RelativePathWritesAndLookupsRefuse) {
    lua::LuaEnv env;
    env.DoString("p = ResourcePath('absent')  p.RelativePath = 'list'");
    EXPECT_EQ(env.DoString("return p.RelativePath")[0].As<std::string>(), "list");
    // The lookups follow the new path: they are computed on every read.
    EXPECT_EQ(env.DoString("return p.InAppUnzipContent")[0].As<std::string>(), "a=b=1\n");
    for (const char* name : {"PathInApp", "CurrentPath", "DocumentMD5"}) {
        EXPECT_THROW(env.DoString(std::string("p.") + name + " = 'x'"), lua::LuaError) << name;
    }
}

}  // namespace
}  // namespace rook
