/*
 * Calls KTool.HasWriteAccessToFolder from Lua on a writable folder, a missing one and a wrong
 * argument type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "lua/bind/LuaEnv.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

TEST(LuaKTool, HasWriteAccessToFolderIsClassLevelAndLeavesNothingBehind) {
    lua::LuaEnv env;
    // The process id keeps test processes running at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("rook-wrap-ktool-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    env.SetGlobal("dir", dir.string());
    EXPECT_EQ(env.DoString("return type(KTool.HasWriteAccessToFolder)")[0].As<std::string>(), "function");
    EXPECT_TRUE(env.DoString("return KTool.HasWriteAccessToFolder(dir)")[0].As<bool>());
    // Whatever the check does to probe the folder, no file may remain.
    EXPECT_TRUE(fs::is_empty(dir));
    // A missing folder answers false instead of raising.
    EXPECT_FALSE(env.DoString("return KTool.HasWriteAccessToFolder(dir .. '/missing')")[0].As<bool>());
    EXPECT_THROW(env.DoString("return KTool.HasWriteAccessToFolder({})"), lua::LuaError);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rook
