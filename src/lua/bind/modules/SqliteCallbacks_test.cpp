#include "lua/bind/modules/SqliteCallbacks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "lua/bind/modules/SqliteTest.h"

namespace rook::lua {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lua warnings, where the errors of hooks that cannot fail SQLite's work are reported.
class SqliteCallbackTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        lua_setwarnf(env.state(), &Collect, this);
        env.DoString("db = sqlite.open(dir .. 'cb.db') db:exec('CREATE TABLE t (id INTEGER PRIMARY KEY, v)')");
    }

    static void Collect(void* self, const char* text, int more) {
        auto* test = static_cast<SqliteCallbackTest*>(self);
        test->pending += text;
        if (!more) {
            test->warnings.push_back(test->pending);
            test->pending.clear();
        }
    }

    std::vector<std::string> warnings;
    std::string pending;
};

TEST_F(SqliteCallbackTest, UpdateHookSeesEachRowChange) {
    env.DoString(R"lua(
        seen = {}
        db:update_hook(function(ud, op, database, tab, rowid)
            seen[#seen + 1] = table.concat({ ud, op, database, tab, rowid }, ' ')
        end, 'u')
        db:exec("INSERT INTO t VALUES (5, 'a'); UPDATE t SET v = 'b' WHERE id = 5; DELETE FROM t WHERE id = 5")
        db:update_hook(nil)
        db:exec("INSERT INTO t VALUES (6, 'c')")
    )lua");
    EXPECT_EQ(Eval("return table.concat(seen, ',')").As<std::string>(),
              "u " + std::to_string(SQLITE_INSERT) + " main t 5,u " + std::to_string(SQLITE_UPDATE) + " main t 5,u " +
                  std::to_string(SQLITE_DELETE) + " main t 5");
}

TEST_F(SqliteCallbackTest, CommitHookMayTurnTheCommitIntoARollback) {
    env.DoString(R"lua(
        events = {}
        db:commit_hook(function(ud) events[#events + 1] = 'commit ' .. ud return veto end, 'c')
        db:rollback_hook(function(ud) events[#events + 1] = 'rollback ' .. ud end, 'r')
        veto = false
        first = db:exec("INSERT INTO t VALUES (1, 'kept')")
        veto = true
        second = db:exec("INSERT INTO t VALUES (2, 'vetoed')")
        veto = 0  -- a Lua 0 is true: only nil and false let the commit go
        third = db:exec("INSERT INTO t VALUES (3, 'vetoed too')")
        db:commit_hook(function() error('cannot approve') end)
        fourth = db:exec("INSERT INTO t VALUES (4, 'failed hook')")
        db:commit_hook(nil)
        db:rollback_hook(nil)
    )lua");
    EXPECT_EQ(Show("first, second, third, fourth"), "0,19,19,19");
    EXPECT_EQ(Show("table.concat(events, ',')"), "commit c,commit c,rollback r,commit c,rollback r,rollback r");
    EXPECT_EQ(Eval("for v in db:urows('SELECT group_concat(v) FROM t') do return v end").As<std::string>(), "kept");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("sqlite: error in the commit hook: "));
    EXPECT_THAT(warnings[0], HasSubstr("cannot approve"));
}

TEST_F(SqliteCallbackTest, TraceSeesStatementsWithTheirParameters) {
    env.DoString(R"lua(
        traced = {}
        db:trace(function(ud, sql) traced[#traced + 1] = ud .. ':' .. sql end, 't')
        local s = db:prepare('INSERT INTO t (v) VALUES (?)')
        s:bind(1, 'x') s:step() s:finalize()
        db:exec('SELECT 1')
        db:trace(nil)
        db:exec('SELECT 2')
    )lua");
    EXPECT_EQ(Show("table.concat(traced, '|')"), "t:INSERT INTO t (v) VALUES ('x')|t:SELECT 1");
}

TEST_F(SqliteCallbackTest, ProgressHandlerInterruptsALongStatement) {
    env.DoString(R"lua(
        calls = 0
        db:progress_handler(10, function(ud) calls = calls + 1 return calls >= ud end, 3)
        code = db:exec('WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c')
        db:progress_handler(10, function() return 0 end)
        finished = db:exec('WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000) SELECT count(*) FROM c')
        db:progress_handler(10, function() error('progress broke') end)
        broken = db:exec('WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000) SELECT count(*) FROM c')
        db:progress_handler(0, nil)
    )lua");
    EXPECT_EQ(Show("code, calls, finished, broken"), "9,3,0,9");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("sqlite: error in the progress handler: "));
}

// Two connections to one file: the second waits for the first's write lock through its
// busy handler, which gives up after three tries.
TEST_F(SqliteCallbackTest, BusyHandlerDecidesWhetherToTryAgain) {
    env.DoString(R"lua(
        other = sqlite.open(dir .. 'cb.db')
        assert(db:exec('BEGIN IMMEDIATE') == sqlite.OK)
        tries = {}
        other:busy_handler(function(ud, n) tries[#tries + 1] = ud .. n return n < 2 end, 'b')
        code = other:exec("INSERT INTO t VALUES (9, 'late')")
        other:busy_handler()
        direct = other:exec("INSERT INTO t VALUES (9, 'late')")
        db:exec('COMMIT')
        after = other:exec("INSERT INTO t VALUES (9, 'late')")
        other:close()
    )lua");
    EXPECT_EQ(Show("code, table.concat(tries, ','), direct, after"), "5,b0,b1,b2,5,0");
}

TEST_F(SqliteCallbackTest, FunctionsSetTheirResultsThroughTheirContext) {
    env.DoString(R"lua(
        db:create_function('echo', -1, function(ctx, kind, value)
            if kind == 'int' then ctx:result_int(value)
            elseif kind == 'number' then ctx:result_number(value)
            elseif kind == 'double' then ctx:result_double(value)
            elseif kind == 'text' then ctx:result_text(value)
            elseif kind == 'blob' then ctx:result_blob(value)
            elseif kind == 'null' then ctx:result_null()
            elseif kind == 'any' then ctx:result(value)
            elseif kind == 'ud' then ctx:result(ctx:user_data())
            elseif kind == 'error' then ctx:result_error('refused: ' .. value)
            elseif kind == 'raise' then error('raised ' .. value, 0)
            end
        end, 'the user data')
        function call(sql)
            local s = db:prepare(sql)
            local rc = s:step()
            local v = rc == sqlite.ROW and s:get_value(0) or db:errmsg()
            s:finalize()
            return v, math.type(v) or type(v)
        end
    )lua");
    const struct {
        const char* sql;
        const char* answer;
    } cases[] = {
        {"SELECT echo('int', 42)", "42,integer"},
        {"SELECT echo('number', 3)", "3.0,float"},
        {"SELECT echo('double', 0.5)", "0.5,float"},
        {"SELECT echo('text', 'abc')", "abc,string"},
        {"SELECT typeof(echo('blob', x'00ff'))", "blob,string"},
        {"SELECT echo('null', 1) IS NULL", "1,integer"},
        {"SELECT echo('any', 7)", "7,integer"},
        {"SELECT echo('any', 'seven')", "seven,string"},
        {"SELECT echo('ud')", "the user data,string"},
        {"SELECT echo('nothing') IS NULL", "1,integer"},
        {"SELECT echo('error', 'x')", "refused: x,string"},
        {"SELECT echo('raise', 'y')", "raised y,string"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(std::string("call(\"") + c.sql + "\")"), c.answer) << c.sql;
    // Arguments arrive with their types; a NULL arrives as nil.
    EXPECT_EQ(Show(R"lua(call("SELECT echo('any', typeof(1)) || echo('any', 2.5) || ifnull(echo('any', NULL), 'nil')"))lua"),
              "integer2.5nil,string");
}

TEST_F(SqliteCallbackTest, ContextsAreRefusedOutsideTheirCallback) {
    env.DoString(R"lua(
        db:create_function('keep', 0, function(ctx) kept = ctx ctx:result_int(1) end)
        db:exec('SELECT keep()')
    )lua");
    EXPECT_THAT(ErrorOf("kept:result_int(2)"), HasSubstr("attempt to use a function context outside its callback"));
    EXPECT_THAT(ErrorOf("kept:aggregate_count()"), HasSubstr("outside its callback"));
    EXPECT_THAT(ErrorOf("db:create_function('bad', 0, function(ctx) ctx:result({}) end) "
                        "for v in db:urows('SELECT bad()') do end"),
                HasSubstr("number, string or nil expected"));
    EXPECT_EQ(Show("db:create_function(string.rep('n', 300), 0, print)"), "false,bad parameter or other API misuse");
    EXPECT_THAT(ErrorOf("db:create_function('wide', 200, print)"), HasSubstr("number of arguments out of range"));
}

TEST_F(SqliteCallbackTest, AggregatesKeepDataPerGroup) {
    env.DoString(R"lua(
        db:exec("INSERT INTO t (v) VALUES (1); INSERT INTO t (v) VALUES (2); INSERT INTO t (v) VALUES (10)")
        db:create_aggregate('summary', 1, function(ctx, v)
            local data = ctx:get_aggregate_data() or { sum = 0 }
            data.sum = data.sum + v
            ctx:set_aggregate_data(data)
        end, function(ctx)
            local data = ctx:get_aggregate_data()
            ctx:result_text(ctx:user_data() .. ctx:aggregate_count() .. '/' .. (data and data.sum or 0))
        end, 'n=')
        groups = {}
        for big, s in db:urows('SELECT v > 5, summary(v) FROM t GROUP BY v > 5 ORDER BY 1') do groups[#groups + 1] = s end
        for s in db:urows('SELECT summary(v) FROM t WHERE v > 100') do groups[#groups + 1] = s end
    )lua");
    EXPECT_EQ(Show("table.concat(groups, ' ')"), "n=2/3 n=1/10 n=0/0");
    // The groups' contexts are let go when each aggregate ends.
    EXPECT_EQ(Eval(R"lua(
        local held = 0
        for _, v in pairs(debug.getuservalue(db, 1).aggregates) do
            if type(v) == 'userdata' then held = held + 1 end
        end
        return held)lua")
                  .As<int>(),
              0);
}

TEST_F(SqliteCallbackTest, CollationsOrderTextAndTheirErrorsAreWarnings) {
    env.DoString(R"lua(
        db:exec("INSERT INTO t (v) VALUES ('b'); INSERT INTO t (v) VALUES ('C'); INSERT INTO t (v) VALUES ('a')")
        db:create_collation('NOCASE_LUA', function(a, b)
            a, b = a:lower(), b:lower()
            return a < b and -1 or (a > b and 1 or 0)
        end)
        order = {}
        for v in db:urows('SELECT v FROM t ORDER BY v COLLATE NOCASE_LUA') do order[#order + 1] = v end
        db:create_collation('BROKEN', function() error('cannot compare') end)
        for v in db:urows('SELECT v FROM t ORDER BY v COLLATE BROKEN') do end
        dropped = db:create_collation('NOCASE_LUA', nil)
    )lua");
    EXPECT_EQ(Show("table.concat(order), dropped"), "abC,true");
    EXPECT_EQ(Show("db:prepare('SELECT v FROM t ORDER BY v COLLATE NOCASE_LUA')"), "nil,1");
    ASSERT_FALSE(warnings.empty());
    EXPECT_THAT(warnings[0], HasSubstr("sqlite: error in the collation: "));
}

// SQLite forbids any use of a connection from inside its hooks, and freeing it (or the
// statement) under a running step: such calls raise instead.
TEST_F(SqliteCallbackTest, MisuseFromInsideCallbacksIsRefused) {
    env.DoString(R"lua(
        db:update_hook(function() db:exec('DELETE FROM t') end)
        db:exec("INSERT INTO t VALUES (1, 'x')")
        db:update_hook(nil)
        db:create_function('closer', 0, function(ctx) db:close() end)
        closing = db:prepare('SELECT closer()')
        closingCode = closing:step()
        closingMessage = db:errmsg()
        closing:finalize()
        db:create_function('finalizer', 0, function(ctx) running:finalize() end)
        running = db:prepare('SELECT finalizer()')
        runningCode = running:step()
        runningMessage = db:errmsg()
        running:finalize()
    )lua");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("cannot be used from inside its hooks and handlers"));
    EXPECT_EQ(Show("db:isopen(), closingCode, runningCode"), "true,1,1");
    EXPECT_THAT(Eval("return closingMessage").As<std::string>(), HasSubstr("cannot close a database from inside one of its callbacks"));
    EXPECT_THAT(Eval("return runningMessage").As<std::string>(), HasSubstr("while it runs"));
    EXPECT_EQ(Show("db:exec('SELECT count(*) FROM t')"), "0");
}

// Script functions that capture their database do not keep it open: collected, it closes.
TEST_F(SqliteCallbackTest, CapturedDatabasesAreStillCollected) {
    env.DoString(R"lua(
        do
            local lost = sqlite.open_memory()
            lost:create_function('me', 0, function(ctx) ctx:result(tostring(lost)) end)
            lost:update_hook(function() return lost end)
            lostPtr = lost:get_ptr()
        end
        collectgarbage() collectgarbage()
    )lua");
    EXPECT_EQ(Show("sqlite.open_ptr(lostPtr)"), "nil,21,bad parameter or other API misuse");
}


// Callbacks run on the main thread whatever coroutine stepped the statement: a yield from one
// fails that statement, and a collection inside one finalizes other statements safely.
TEST_F(SqliteCallbackTest, CallbacksSurviveCoroutinesAndCollections) {
    env.DoString(R"lua(
        db:create_function('yielding', 0, function(ctx) coroutine.yield() end)
        db:create_function('collecting', 1, function(ctx, v)
            for i = 1, 20 do db:prepare('SELECT ' .. i) end  -- garbage statements of this connection
            collectgarbage()
            ctx:result(v + 1)
        end)
        yielded = coroutine.wrap(function()
            local s = db:prepare('SELECT yielding()')
            local rc = s:step()
            s:finalize()
            return rc, db:errmsg()
        end)
        inside = coroutine.wrap(function()
            for v in db:urows('SELECT collecting(41)') do return v end
        end)
    )lua");
    const std::string yielded = Show("yielded()");
    EXPECT_THAT(yielded, HasSubstr("1,"));
    EXPECT_THAT(yielded, HasSubstr("yield"));
    EXPECT_EQ(Show("inside()"), "42");
}


// A collection inside a hook finalizes garbage statements of the very connection that commits,
// some of them left half-read (holding a read transaction).
TEST_F(SqliteCallbackTest, CollectionsInsideAHookFinalizeHalfReadStatementsSafely) {
    env.DoString(R"lua(
        db:exec("INSERT INTO t VALUES (1, 'a'); INSERT INTO t VALUES (2, 'b')")
        for i = 1, 5 do
            local halfRead = db:prepare('SELECT v FROM t')
            halfRead:step()
        end
        db:commit_hook(function() collectgarbage() collectgarbage() end)
        code = db:exec("INSERT INTO t VALUES (3, 'c')")
        db:commit_hook(nil)
    )lua");
    EXPECT_EQ(Show("code, db:exec('DROP TABLE t')"), "0,0");
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace rook::lua
