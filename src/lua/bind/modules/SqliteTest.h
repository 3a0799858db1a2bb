#pragma once
// For the "sqlite" module's tests: an environment with the built-in modules, `sqlite` required,
// a fresh folder (global `dir`, ending in "/") that is the document root when the test asks
// for one, and `show(...)`, which lays any results out as text ("nil,14,unable to ...").
// Tear-down checks that nothing outlives the environment: no root VFS stays registered.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "lua/bind/modules/BuiltinModules.h"
#include "lua/bind/modules/SqliteModule.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {

class SqliteTest : public LuaEnvTest {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("rook-sqlite-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(folder);
        root = folder.string() + "/";
        Prepare(env);
    }

    void TearDown() override {
        env.Dispose();
        EXPECT_EQ(RootVfsCount(), 0) << "a document root's VFS outlived its connections";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Registers the modules in `e` and defines the test's globals there.
    void Prepare(LuaEnv& e) {
        RegisterBuiltinModules(e);
        e.SetGlobal("dir", root);
        e.DoString(R"(
            sqlite = require('sqlite')
            function show(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                return table.concat(parts, ',')
            end)");
    }

    // Makes `dir` the document root of `e`.
    void UseRoot(LuaEnv& e, bool allowExtensions = false) { ConfigureSqlite(e, SqliteSettings{root, allowExtensions}); }

    static int RootVfsCount() {
        int count = 0;
        for (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs; vfs = vfs->pNext) {
            if (std::string(vfs->zName).rfind("rook-root-", 0) == 0) ++count;
        }
        return count;
    }

    std::string Show(const std::string& expression) { return Eval("return show(" + expression + ")").As<std::string>(); }

    std::filesystem::path folder;
    std::string root;
};

}  // namespace rook::lua
