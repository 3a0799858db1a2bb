#include "lua/bind/modules/SqliteBackup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "lua/bind/modules/SqliteTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

TEST_F(SqliteTest, BackupCopiesAMemoryDatabaseIntoAFile) {
    env.DoString(R"lua(
        source = sqlite.open_memory()
        source:exec('CREATE TABLE hero (name); ' .. string.rep("INSERT INTO hero VALUES (hex(randomblob(500)));", 40))
        target = sqlite.open(dir .. 'saved.db')
        backup = assert(sqlite.backup_init(target, 'main', source, 'main'))
        first = backup:step(1)
        pages, left = backup:pagecount(), backup:remaining()
        rest = backup:step(-1)
        done = backup:remaining()
        finished = backup:finish()
        again = backup:finish()
    )lua");
    EXPECT_EQ(Show("first, rest, done, finished, again"), "0,101,0,0,0");
    EXPECT_TRUE(Eval("return pages > 1 and left == pages - 1").As<bool>());
    EXPECT_THAT(ErrorOf("backup:step(1)"), HasSubstr("attempt to use a finished sqlite backup"));
    EXPECT_EQ(Eval(R"lua(
        target:close()
        local copy = sqlite.open(dir .. 'saved.db')
        for n in copy:urows('SELECT count(*) FROM hero') do copy:close() return n end)lua")
                  .As<int>(),
              40);
}

// A backup keeps both databases alive; left unfinished, it is finished when collected, and the
// databases close normally.
TEST_F(SqliteTest, UnfinishedBackupsAreFinishedWhenCollected) {
    EXPECT_EQ(Show(R"lua((function()
        local source, target = sqlite.open_memory(), sqlite.open_memory()
        source:exec('CREATE TABLE t (v); INSERT INTO t VALUES (zeroblob(20000))')
        local backup = sqlite.backup_init(target, 'main', source, 'main')
        backup:step(1)
        local closing = source:close()
        backup = nil
        collectgarbage() collectgarbage()
        return closing, source:isopen(), target:close()
    end)())lua"),
              "0,false,0");
    EXPECT_EQ(Show("sqlite.backup_init(sqlite.open_memory(), 'nosuch', sqlite.open_memory(), 'main')"), "nil");
    EXPECT_THAT(ErrorOf("local db = sqlite.open_memory() db:close() sqlite.backup_init(db, 'main', sqlite.open_memory(), 'main')"),
                HasSubstr("attempt to use a closed sqlite database"));
}

// db:get_ptr() is the connection as light userdata; sqlite.open_ptr shares it, and the
// connection stays open until every object standing for it has closed.
TEST_F(SqliteTest, OpenPtrSharesTheConnection) {
    env.DoString(R"lua(
        db = sqlite.open_memory()
        db:exec('CREATE TEMP TABLE only_here (v); INSERT INTO only_here VALUES (42)')
        ptr = db:get_ptr()
        shared = assert(sqlite.open_ptr(ptr))
    )lua");
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"type(ptr), shared:get_ptr() == ptr", "userdata,true"},
        {"(function() for v in shared:urows('SELECT v FROM only_here') do return v end end)()", "42"},
        {"db:close(), shared:isopen(), db:isopen()", "0,true,false"},
        {"(function() for v in shared:urows('SELECT v FROM only_here') do return v end end)()", "42"},
        {"shared:close(), shared:isopen()", "0,false"},
        {"sqlite.open_ptr(ptr)", "nil,21,bad parameter or other API misuse"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.call), c.answer) << c.call;
    EXPECT_THAT(ErrorOf("sqlite.open_ptr('not a pointer')"), HasSubstr("bad argument #1 to 'open_ptr'"));
    EXPECT_EQ(Show("sqlite.open_ptr(debug.upvalueid(show, 1))"), "nil,21,bad parameter or other API misuse");
}

// The pointer carries a connection to another Lua state; each side's callbacks stay its own,
// and the side that goes first takes its hooks and functions with it.
TEST_F(SqliteTest, ASharedConnectionOutlivesTheStateThatLeft) {
    env.DoString(R"lua(
        db = sqlite.open_memory()
        db:exec('CREATE TABLE t (v)')
        hooked = 0
        db:update_hook(function() hooked = hooked + 1 end)
    )lua");
    lua_State* L = env.state();
    lua_getglobal(L, "db");
    lua_getfield(L, -1, "get_ptr");
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    {
        LuaEnv other;
        Prepare(other);
        lua_pushlightuserdata(other.state(), ptr);
        lua_setglobal(other.state(), "ptr");
        other.DoString(R"lua(
            shared = assert(sqlite.open_ptr(ptr))
            shared:create_function('twice', 1, function(ctx, v) ctx:result(v * 2) end)
            shared:update_hook(function() end)
            assert(shared:exec('INSERT INTO t VALUES (twice(21))') == sqlite.OK)
        )lua");
    }  // the other state closes: its hook and function go with it
    EXPECT_EQ(Show("db:exec('INSERT INTO t VALUES (1)'), hooked"), "0,0");
    EXPECT_EQ(Show("db:exec('SELECT twice(1)'), db:errmsg()"), "1,no such function: twice");
    EXPECT_EQ(Show("(function() for s in db:urows('SELECT sum(v) FROM t') do return s end end)()"), "43");
    EXPECT_EQ(Show("db:close()"), "0");
}

}  // namespace
}  // namespace rook::lua
