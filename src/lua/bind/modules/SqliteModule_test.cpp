#include "lua/bind/modules/SqliteModule.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class LuaSqliteTest : public LuaEnvTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-sqlite-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = (dir / "save.db").string();
        Open(env);
    }
    void TearDown() override {
        env.Dispose();
        fs::remove_all(dir);
    }

    void Open(LuaEnv& e) {
        RegisterBuiltinModules(e);
        e.SetGlobal("path", file);
        e.DoString("sqlite = require('sqlite')");
    }

    fs::path dir;
    std::string file;
};

TEST_F(LuaSqliteTest, ADatabaseFileKeepsWhatScriptsWrote) {
    env.DoString(R"(
        local db = assert(sqlite.open(path))
        assert(db:exec('CREATE TABLE hero (id INTEGER PRIMARY KEY, name TEXT, level INTEGER)') == sqlite.OK)
        local insert = assert(db:prepare('INSERT INTO hero (name, level) VALUES (?, ?)'))
        for i, name in ipairs({ 'Ann', 'Bo', "O'Neil" }) do
            assert(insert:bind_values(name, i * 10) == sqlite.OK)
            assert(insert:step() == sqlite.DONE)
            assert(insert:reset() == sqlite.OK)
        end
        assert(insert:finalize() == sqlite.OK)
        assert(db:last_insert_rowid() == 3 and db:changes() == 1 and db:total_changes() == 3)
        assert(db:close() == sqlite.OK)
    )");

    // Read back by a second environment, and by SQLite itself.
    LuaEnv reader;
    Open(reader);
    EXPECT_EQ(reader.DoString(R"(
        local db = sqlite.open(path)
        local names = {}
        for row in db:nrows('SELECT name, level FROM hero ORDER BY id') do names[#names + 1] = row.name .. row.level end
        db:close()
        return table.concat(names, ','))")[0].As<std::string>(),
              "Ann10,Bo20,O'Neil30");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM hero", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 3);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(LuaSqliteTest, BoundValuesComeBackWithTheirTypes) {
    EXPECT_TRUE(Eval(R"(
        local db = sqlite.open_memory()
        db:exec('CREATE TABLE t (i, f, s, b, n, flag)')
        local insert = db:prepare('INSERT INTO t VALUES (:i, :f, :s, @b, $n, ?6)')
        assert(insert:bind_parameter_count() == 6 and insert:bind_parameter_name(1) == ':i')
        assert(insert:bind_names({ i = math.maxinteger, f = 0.25, s = 'a\0b', n = nil, [6] = true }) == sqlite.OK)
        assert(insert:bind_blob(4, '\255\0\1') == sqlite.OK)
        assert(insert:step() == sqlite.DONE)
        insert:finalize()

        local select = db:prepare('SELECT * FROM t')
        assert(select:columns() == 6 and select:get_name(0) == 'i' and select:get_names()[6] == 'flag')
        assert(select:step() == sqlite.ROW)
        local v = select:get_values()
        assert(v[1] == math.maxinteger and math.type(v[1]) == 'integer' and v[2] == 0.25)
        assert(v[3] == 'a\0b' and v[4] == '\255\0\1' and v[5] == nil and v[6] == 1)
        local named = select:get_named_values()
        assert(named.s == 'a\0b' and named.n == nil and select:get_value(1) == 0.25)
        local i, f = select:get_uvalues()
        assert(i == math.maxinteger and f == 0.25)
        assert(select:step() == sqlite.DONE and select:get_value(0) == nil)
        select:finalize()
        return true)")
                    .As<bool>());
}

TEST_F(LuaSqliteTest, IteratorsAndEarlyExitFinalizeTheirStatements) {
    EXPECT_EQ(Eval(R"(
        local db = sqlite.open(path)
        db:exec('CREATE TABLE n (v INTEGER)')
        local insert = db:prepare('INSERT INTO n VALUES (?)')
        for v = 1, 5 do insert:bind(1, v) insert:step() insert:reset() end
        insert:finalize()
        local sum = 0
        for row in db:rows('SELECT v FROM n') do sum = sum + row[1] end
        for a, b in db:urows('SELECT v, v * 10 FROM n WHERE v < 3') do sum = sum + b end
        for row in db:nrows('SELECT v FROM n') do if row.v == 2 then break end end
        -- An open statement on the table would make DROP fail with LOCKED.
        assert(db:exec('DROP TABLE n') == sqlite.OK, db:errmsg())
        local stmt = db:prepare('SELECT 7 AS x')
        for row in stmt:nrows() do sum = sum + row.x end
        for x in stmt:urows() do sum = sum + x end
        stmt:finalize()
        db:close()
        return sum)")
                  .As<int>(),
              15 + 30 + 14);
}

TEST_F(LuaSqliteTest, ExecCallsBackWithTextAndCanBeStopped) {
    env.DoString(R"(
        db = sqlite.open_memory()
        db:exec('CREATE TABLE t (a, b); INSERT INTO t VALUES (1, NULL); INSERT INTO t VALUES (2, \'x\');')
        seen = {}
        code = db:exec('SELECT a, b FROM t ORDER BY a', function(ud, n, values, names)
            seen[#seen + 1] = ud .. n .. names[1] .. names[2] .. values[1] .. tostring(values[2])
            return 0
        end, 'u')
        stopped = db:exec('SELECT a FROM t', function() return 1 end)
    )");
    EXPECT_EQ(Eval("return code").As<int>(), SQLITE_OK);
    EXPECT_EQ(Eval("return table.concat(seen, ',')").As<std::string>(), "u2ab1nil,u2ab2x");
    EXPECT_EQ(Eval("return stopped").As<int>(), SQLITE_ABORT);
    EXPECT_THAT(ErrorOf("db:exec('SELECT a FROM t', function() error('callback broke') end)"), HasSubstr("callback broke"));
    EXPECT_EQ(Eval("return db:exec('SELECT count(*) FROM t')").As<int>(), SQLITE_OK);
    EXPECT_EQ(Eval("return db:exec('SELEC 1')").As<int>(), SQLITE_ERROR);
    EXPECT_THAT(Eval("return db:errmsg()").As<std::string>(), HasSubstr("syntax error"));
    EXPECT_EQ(Eval("return db:errcode()").As<int>(), SQLITE_ERROR);
}

TEST_F(LuaSqliteTest, SqlErrorsNameTheDatabaseAndLeaveItUsable) {
    env.DoString("db = sqlite.open(path) db:exec('CREATE TABLE u (name TEXT UNIQUE NOT NULL)')");
    auto prepared = env.DoString("return db:prepare('SELEC * FROM u')");
    EXPECT_TRUE(prepared[0].isNil());
    EXPECT_THAT(prepared[1].As<std::string>(), HasSubstr("syntax error (database '" + file + "')"));
    EXPECT_EQ(prepared[2].As<int>(), SQLITE_ERROR);
    EXPECT_THAT(ErrorOf("for r in db:rows('SELECT * FROM missing') do end"), HasSubstr("no such table: missing (database '"));
    EXPECT_THAT(ErrorOf("assert(db:prepare('DROP'))"), HasSubstr("(database '" + file + "')"));

    EXPECT_EQ(Eval(R"(
        local s = db:prepare('INSERT INTO u VALUES (?)')
        s:bind(1, 'same') s:step() s:reset()
        local code = s:step()
        s:finalize()
        return code)")
                  .As<int>(),
              SQLITE_CONSTRAINT);
    EXPECT_THAT(Eval("return db:errmsg()").As<std::string>(), HasSubstr("UNIQUE constraint failed"));
    EXPECT_THAT(ErrorOf("local s = db:prepare('SELECT ?') s:bind_values(1, 2)"), HasSubstr("2 values given, the statement has 1 parameters"));
    EXPECT_THAT(ErrorOf("local s = db:prepare('SELECT ?') s:bind(1, {})"), HasSubstr("cannot bind a table value to parameter 1"));
    EXPECT_THAT(ErrorOf("local s = db:prepare('SELECT 1') s:finalize() s:step()"), HasSubstr("attempt to use a finalized sqlite statement"));
    EXPECT_EQ(Eval("return db:prepare('SELECT ?'):bind(5, 1)").As<int>(), SQLITE_RANGE);
    EXPECT_EQ(Eval("local s = db:prepare('SELECT count(*) FROM u') s:step() return s:get_value(0)").As<int>(), 1);
}

TEST_F(LuaSqliteTest, OpeningFailsWithTheFileNamedAndClosedObjectsRefuseUse) {
    auto opened = env.DoString("return sqlite.open(path .. '/no/such/dir/x.db')");
    EXPECT_TRUE(opened[0].isNil());
    EXPECT_THAT(opened[1].As<std::string>(), HasSubstr("unable to open database file (database '" + file + "/no/such/dir/x.db')"));
    EXPECT_EQ(opened[2].As<int>(), SQLITE_CANTOPEN);
    EXPECT_EQ(Eval("return sqlite.open(path, sqlite.OPEN_READONLY)").type(), LUA_TNIL);  // the file does not exist yet

    EXPECT_THAT(ErrorOf("local db = sqlite.open_memory() db:close() db:exec('SELECT 1')"), HasSubstr("attempt to use a closed sqlite database"));
    // A statement still works after its database was closed; the close completes when it goes.
    EXPECT_EQ(Eval(R"(
        local db = sqlite.open_memory()
        local s = db:prepare('SELECT 41 + 1')
        assert(db:close() == sqlite.OK and not db:isopen())
        assert(s:step() == sqlite.ROW)
        local v = s:get_value(0)
        s:finalize()
        return v)")
                  .As<int>(),
              42);
    EXPECT_TRUE(Eval("return sqlite.complete('SELECT 1;') and not sqlite.complete('SELECT (')").As<bool>());
    EXPECT_EQ(Eval("return sqlite.version()").As<std::string>(), sqlite3_libversion());
    EXPECT_EQ(Eval("do local db <close> = sqlite.open_memory() end return 'closed'").As<std::string>(), "closed");
}

}  // namespace
}  // namespace rook::lua
