#include "lua/bind/modules/SqliteModule.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/SqliteTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

class LuaSqliteTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        file = root + "save.db";
        env.SetGlobal("path", file);
    }

    void Open(LuaEnv& e) {
        Prepare(e);
        e.SetGlobal("path", file);
    }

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
    // A callback that fails stops the SQL the way a nonzero answer does.
    EXPECT_EQ(Eval("return db:exec('SELECT a FROM t', function() error('callback broke') end)").As<int>(), SQLITE_ABORT);
    EXPECT_EQ(Eval("return db:exec('SELECT a FROM t', function() return 0.5 end)").As<int>(), SQLITE_ABORT);
    EXPECT_EQ(Eval("return db:exec('SELECT a FROM t', function() end)").As<int>(), SQLITE_OK);
    EXPECT_EQ(Eval("return db:exec('SELECT count(*) FROM t')").As<int>(), SQLITE_OK);
    EXPECT_EQ(Eval("return db:exec('SELEC 1')").As<int>(), SQLITE_ERROR);
    EXPECT_THAT(Eval("return db:errmsg()").As<std::string>(), HasSubstr("syntax error"));
    EXPECT_EQ(Eval("return db:errcode()").As<int>(), SQLITE_ERROR);
}

TEST_F(LuaSqliteTest, SqlErrorsComeWithSqlitesOwnMessageAndLeaveTheDatabaseUsable) {
    env.DoString("db = sqlite.open(path) db:exec('CREATE TABLE u (name TEXT UNIQUE NOT NULL)')");
    EXPECT_EQ(Show("db:prepare('SELEC * FROM u')"), "nil," + std::to_string(SQLITE_ERROR));
    EXPECT_EQ(Eval("return db:errmsg()").As<std::string>(), "near \"SELEC\": syntax error");
    EXPECT_EQ(ErrorOf("for r in db:rows('SELECT * FROM missing') do end"), "no such table: missing");
    EXPECT_EQ(ErrorOf("for r in db:urows('SELECT abs(-9223372036854775807 - 1)') do end"), "integer overflow");

    EXPECT_EQ(Eval(R"(
        local s = db:prepare('INSERT INTO u VALUES (?)')
        s:bind(1, 'same') s:step() s:reset()
        local code = s:step()
        s:finalize()
        return code)")
                  .As<int>(),
              SQLITE_CONSTRAINT);
    EXPECT_EQ(Eval("return db:errmsg()").As<std::string>(), "UNIQUE constraint failed: u.name");
    EXPECT_EQ(Eval("local s = db:prepare('SELECT ?') return s:bind_values(1, 2)").As<int>(), SQLITE_RANGE);
    EXPECT_EQ(Eval("local s = db:prepare('SELECT ?, ?') return s:bind_values(1)").As<int>(), SQLITE_RANGE);
    EXPECT_THAT(ErrorOf("local s = db:prepare('SELECT ?') s:bind(1, {})"), HasSubstr("cannot bind a table value to parameter 1"));
    EXPECT_THAT(ErrorOf("local s = db:prepare('SELECT 1') s:finalize() s:step()"), HasSubstr("attempt to use a finalized sqlite statement"));
    EXPECT_EQ(Eval("return db:prepare('SELECT ?'):bind(5, 1)").As<int>(), SQLITE_RANGE);
    EXPECT_EQ(Eval("return db:prepare('SELECT ?'):bind(-1, 1)").As<int>(), SQLITE_RANGE);
    EXPECT_EQ(Eval("local s = db:prepare('SELECT count(*) FROM u') s:step() return s:get_value(0)").As<int>(), 1);
}

TEST_F(LuaSqliteTest, OpeningFailsWithNilCodeAndMessageAndClosedObjectsRefuseUse) {
    EXPECT_EQ(Show("sqlite.open(path .. '/no/such/dir/x.db')"), "nil,14,unable to open database file");
    EXPECT_EQ(Show("sqlite.open(path, sqlite.OPEN_READONLY)"), "nil,14,unable to open database file");  // not there yet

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


// What each call answers, as show() lays it out: the documented conventions, case by case.
TEST_F(LuaSqliteTest, CallsAnswerByTheDocumentedConventions) {
    env.DoString(R"(
        db = sqlite.open_memory()
        db:exec('CREATE TABLE t (a)')
        one = db:prepare('SELECT ?')
        closed = sqlite.open_memory()
        closedPtr = closed:get_ptr()
        closed:close()
    )");
    const struct {
        const char* call;
        std::string answer;
    } cases[] = {
        {"sqlite.open(dir .. 'no/such/x.db')", "nil,14,unable to open database file"},
        {"sqlite.open(dir .. 'x.db', sqlite.OPEN_CREATE)", "nil,21,bad parameter or other API misuse"},
        {"sqlite.open(dir .. 'x.db', sqlite.OPEN_READWRITE + 0x100)", "nil,21,bad parameter or other API misuse"},
        {"db:prepare('SELEC 1')", "nil,1"},
        {"db:prepare('  -- nothing but a comment')", "nil,21"},
        {"select(2, db:prepare('SELECT 1; SELECT 2'))", " SELECT 2"},
        {"select(2, db:prepare('SELECT 1'))", ""},
        {"db:exec('SELEC 1')", "1"},
        {"db:exec('INSERT INTO t VALUES (1); INSERT INTO nowhere VALUES (2); INSERT INTO t VALUES (3)')", "1"},
        {"db:exec('SELECT count(*) FROM t', function() return 1 end)", "4"},
        {"one:bind_values(1, 2)", "25"},
        {"one:bind_values(1)", "0"},
        {"one:bind(1)", "0"},
        {"one:bind_parameter_name(1)", "nil"},
        {"one:bind_parameter_name(7)", "nil"},
        {"db:db_filename('main')", ""},
        {"db:db_filename('nosuch')", ""},
        {"select('#', db:db_filename('nosuch'))", "0"},
        {"sqlite.open_ptr(closedPtr)", "nil,21,bad parameter or other API misuse"},
        {"sqlite.backup_init(db, 'main', db, 'main')", "nil"},
        {"db:errmsg()", "source and destination must be distinct"},
        {"closed:close()", "0"},
        {"closed:isopen()", "false"},
        {"db:changes() >= 0, db:isopen()", "true,true"},
        {"db:busy_timeout(10)", "0"},
        {"db:create_function('f', 0, function() end)", "true"},
        {"sqlite.complete('SELECT 1;'), sqlite.complete('SELECT (')", "true,false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.call), c.answer) << c.call;
}

TEST_F(LuaSqliteTest, PrepareWalksThroughSqlByItsRest) {
    EXPECT_EQ(Eval(R"(
        local db = sqlite.open_memory()
        local sql, seen = 'CREATE TABLE n (v); INSERT INTO n VALUES (4); INSERT INTO n VALUES (5); SELECT sum(v) FROM n;', {}
        while sql:find('%S') do
            local stmt, rest = assert(db:prepare(sql))
            if stmt:step() == sqlite.ROW then seen[#seen + 1] = stmt:get_value(0) end
            stmt:finalize()
            sql = rest
        end
        db:close()
        return seen[1])")
                  .As<int>(),
              9);
}

// Names, declared types and values: the get_* methods, their unpacked and named forms, and
// lsqlite3's short names for them.
TEST_F(LuaSqliteTest, StatementsDescribeTheirColumns) {
    env.DoString(R"lua(
        db = sqlite.open_memory()
        db:exec("CREATE TABLE hero (id INTEGER PRIMARY KEY, name TEXT, power REAL); INSERT INTO hero VALUES (7, 'Ann', 2.5)")
        stmt = db:prepare('SELECT id, name, power, power * 2 AS twice FROM hero')
        assert(stmt:step() == sqlite.ROW)
    )lua");
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"stmt:columns()", "4"},
        {"stmt:get_name(1), stmt:get_type(1), stmt:get_value(1)", "name,TEXT,Ann"},
        {"stmt:get_type(3)", "nil"},
        {"table.concat(stmt:get_names(), ' ')", "id name power twice"},
        {"stmt:get_unames()", "id,name,power,twice"},
        {"table.concat(stmt:get_types(), ' ', 1, 3)", "INTEGER TEXT REAL"},
        {"stmt:get_utypes()", "INTEGER,TEXT,REAL,nil"},
        {"stmt:get_named_types().power, stmt:get_named_types().twice", "REAL,nil"},
        {"stmt:get_uvalues()", "7,Ann,2.5,5.0"},
        {"stmt:get_values()[4], #stmt:get_values()", "5.0,4"},
        {"stmt:get_named_values().name", "Ann"},
        {"stmt:idata()[2], stmt:inames()[3], stmt:itypes()[1]", "Ann,power,INTEGER"},
        {"stmt:data().id, stmt:type().name", "7,TEXT"},
        {"math.type(stmt:get_value(0)), math.type(stmt:get_value(2))", "integer,float"},
        {"stmt:last_insert_rowid()", "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.call), c.answer) << c.call;
    EXPECT_THAT(ErrorOf("stmt:get_value(4)"), HasSubstr("column index out of range"));
    EXPECT_THAT(ErrorOf("stmt:get_name(-1)"), HasSubstr("column index out of range"));
}

TEST_F(LuaSqliteTest, CloseVmFinalizesLoopsOrEveryStatement) {
    EXPECT_EQ(Show(R"((function()
        local db = sqlite.open_memory()
        db:exec('CREATE TABLE n (v); INSERT INTO n VALUES (1); INSERT INTO n VALUES (2)')
        local mine = db:prepare('SELECT v FROM n')
        local loop = db:rows('SELECT v FROM n')
        loop()  -- a loop left half-way keeps its statement
        db:close_vm(true)
        local afterTemporary = mine:isopen()
        db:close_vm()
        return afterTemporary, mine:isopen(), db:exec('DROP TABLE n'), loop()
    end)())"),
              "true,false,0");  // the finalized loop yields nothing more
}

TEST_F(LuaSqliteTest, ModuleFunctionsAndConstantsAreSqlitesOwn) {
    EXPECT_EQ(Eval("return sqlite.version()").As<std::string>(), sqlite3_libversion());
    EXPECT_TRUE(Eval("return sqlite.lversion():match('^%d+%.%d+[%.%d]*$') ~= nil").As<bool>());
    const struct {
        const char* name;
        int value;
    } constants[] = {{"OK", SQLITE_OK},           {"ERROR", SQLITE_ERROR},
                     {"BUSY", SQLITE_BUSY},       {"CONSTRAINT", SQLITE_CONSTRAINT},
                     {"MISUSE", SQLITE_MISUSE},   {"RANGE", SQLITE_RANGE},
                     {"ROW", SQLITE_ROW},         {"DONE", SQLITE_DONE},
                     {"INSERT", SQLITE_INSERT},   {"UPDATE", SQLITE_UPDATE},
                     {"DELETE", SQLITE_DELETE},   {"CREATE_TABLE", SQLITE_CREATE_TABLE},
                     {"SAVEPOINT", SQLITE_SAVEPOINT}, {"OPEN_READONLY", SQLITE_OPEN_READONLY},
                     {"OPEN_READWRITE", SQLITE_OPEN_READWRITE}, {"OPEN_CREATE", SQLITE_OPEN_CREATE},
                     {"OPEN_URI", SQLITE_OPEN_URI}, {"OPEN_MEMORY", SQLITE_OPEN_MEMORY},
                     {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX}, {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
                     {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE}, {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE}};
    for (const auto& c : constants) EXPECT_EQ(Eval(std::string("return sqlite.") + c.name).As<int>(), c.value) << c.name;
}

// SQLite keeps one temporary folder for the whole process: set, read back, and cleared again.
TEST_F(LuaSqliteTest, TempDirectoryIsSetReadAndCleared) {
    EXPECT_EQ(Show("sqlite.temp_directory()"), "nil");
    EXPECT_EQ(Show("sqlite.temp_directory(dir)"), "nil");
    EXPECT_EQ(Show("sqlite.temp_directory()"), root);
    EXPECT_EQ(Show("sqlite.temp_directory(nil)"), root);
    EXPECT_EQ(sqlite3_temp_directory, nullptr);
}


TEST_F(LuaSqliteTest, ReadOnlyOpeningsAndInterruptsAnswerTheirCodes) {
    env.DoString(R"lua(
        local writer = sqlite.open(path)
        writer:exec('CREATE TABLE t (v)')
        writer:close()
        reader = sqlite.open(path, sqlite.OPEN_READONLY)
        reader:create_function('stop', 0, function(ctx) reader:interrupt() ctx:result(1) end)
    )lua");
    EXPECT_EQ(Show("reader:exec('INSERT INTO t VALUES (1)'), reader:errmsg()"), "8,attempt to write a readonly database");
    EXPECT_EQ(Show("reader:exec('SELECT stop() FROM (SELECT 1 UNION ALL SELECT 2)'), reader:errmsg()"), "9,interrupted");
    EXPECT_EQ(Show("reader:exec('SELECT count(*) FROM t')"), "0");
}

// lsqlite3's second names are the same functions.
TEST_F(LuaSqliteTest, DocumentedAliasesAreTheSameMethods) {
    env.DoString("db = sqlite.open_memory() stmt = db:prepare('SELECT 1') db:create_function('c', 0, function(ctx) ctx_ = ctx end) db:exec('SELECT c()')");
    for (const char* pair : {"db.exec, db.execute", "db.errcode, db.error_code", "db.errmsg, db.error_message",
                             "ctx_.result_number, ctx_.result_double", "stmt.get_values, stmt.idata",
                             "stmt.get_names, stmt.inames", "stmt.get_types, stmt.itypes",
                             "stmt.get_named_values, stmt.data", "stmt.get_named_types, stmt.type"}) {
        EXPECT_TRUE(Eval(std::string("local a, b = ") + pair + " return a ~= nil and a == b").As<bool>()) << pair;
    }
}

}  // namespace
}  // namespace rook::lua
