#include "lua/bind/modules/SqliteRootVfs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include "lua/bind/modules/SqliteTest.h"

namespace rook::lua {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(SqliteResolveBelowRoot, FoldsRelativeNamesIntoTheRootAndRefusesEscapes) {
    const struct {
        const char* root;
        const char* name;
        std::optional<std::string> resolved;
    } cases[] = {
        {"/doc/", "save.db", "/doc/save.db"},
        {"/doc", "save.db", "/doc/save.db"},
        {"/doc/", "./data/../save.db", "/doc/save.db"},
        {"/doc/", "data/save.db", "/doc/data/save.db"},
        {"/doc/", "../save.db", std::nullopt},
        {"/doc/", "data/../../save.db", std::nullopt},
        {"/doc/", "..", std::nullopt},
        {"/doc/", "/elsewhere/save.db", "/elsewhere/save.db"},
        {"/doc/", "/doc/../elsewhere.db", "/doc/../elsewhere.db"},
        {"doc/", "save.db", "doc/save.db"},
        {"doc/", "../save.db", std::nullopt},
        {"/", "save.db", "/save.db"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sqlite::ResolveBelowRoot(c.root, c.name), c.resolved) << c.root << " + " << c.name;
    }
}

class SqliteRootTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        UseRoot(env);
        fs::create_directories(folder / "inner");
        outside = folder.string() + "-outside.db";
        env.SetGlobal("outside", outside);
    }
    void TearDown() override {
        SqliteTest::TearDown();
        fs::remove(outside);
    }

    std::string outside;
};

TEST_F(SqliteRootTest, RelativeNamesOpenBelowTheRoot) {
    env.DoString(R"lua(
        db = assert(sqlite.open('save.db'))
        db:exec('CREATE TABLE t (v)')
        inner = assert(sqlite.open('inner/../inner/other.db'))
    )lua");
    EXPECT_TRUE(fs::exists(folder / "save.db"));
    EXPECT_TRUE(fs::exists(folder / "inner" / "other.db"));
    EXPECT_FALSE(fs::exists("save.db"));
    EXPECT_EQ(Eval("return db:db_filename('main')").As<std::string>(), fs::canonical(folder / "save.db").string());
    // A URI's relative path too.
    EXPECT_EQ(Show("sqlite.open('file:uri.db?mode=rwc', sqlite.OPEN_READWRITE + sqlite.OPEN_CREATE + sqlite.OPEN_URI) ~= nil"), "true");
    EXPECT_TRUE(fs::exists(folder / "uri.db"));
}

TEST_F(SqliteRootTest, NamesThatClimbOutOfTheRootAreRefused) {
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"sqlite.open('../escape.db')", "nil,14,unable to open database file"},
        {"sqlite.open('inner/../../escape.db')", "nil,14,unable to open database file"},
        {"sqlite.open('file:../escape.db', sqlite.OPEN_READWRITE + sqlite.OPEN_CREATE + sqlite.OPEN_URI)",
         "nil,14,unable to open database file"},
        {"db:exec(\"ATTACH '../escape.db' AS e\")", "14"},
        {"db:errmsg()", "unable to open database: ../escape.db"},
        {"db:exec(\"VACUUM INTO '../escape.db'\")", "14"},
    };
    env.DoString("db = sqlite.open('save.db') db:exec('CREATE TABLE t (v)')");
    for (const auto& c : cases) EXPECT_EQ(Show(c.call), c.answer) << c.call;
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.db"));
}

TEST_F(SqliteRootTest, SqlNamesResolveBelowTheRootToo) {
    env.DoString(R"lua(
        db = sqlite.open('save.db')
        assert(db:exec("ATTACH 'attached.db' AS a") == sqlite.OK, db:errmsg())
        assert(db:exec('CREATE TABLE a.t (v); INSERT INTO a.t VALUES (1)') == sqlite.OK)
        assert(db:exec("VACUUM a INTO 'inner/copy.db'") == sqlite.OK, db:errmsg())
    )lua");
    EXPECT_TRUE(fs::exists(folder / "attached.db"));
    EXPECT_TRUE(fs::exists(folder / "inner" / "copy.db"));
    EXPECT_EQ(Eval("return db:db_filename('a')").As<std::string>(), fs::canonical(folder / "attached.db").string());
}

// An absolute name is a script's choice, and holds outside the root.
TEST_F(SqliteRootTest, AbsoluteNamesAreTakenAsWritten) {
    env.DoString(R"lua(
        db = assert(sqlite.open(outside))
        db:exec('CREATE TABLE t (v)')
        db:close()
    )lua");
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(SqliteRootTest, TempDirectoryFollowsTheSameRule) {
    EXPECT_EQ(Show("sqlite.temp_directory('inner')"), "nil");
    EXPECT_EQ(sqlite3_temp_directory, (folder / "inner").string());
    EXPECT_THAT(ErrorOf("sqlite.temp_directory('../tmp')"), HasSubstr("the directory '../tmp' leaves the document root"));
    EXPECT_EQ(sqlite3_temp_directory, (folder / "inner").string());
    EXPECT_EQ(Show("sqlite.temp_directory(nil)"), (folder / "inner").string());
    EXPECT_EQ(sqlite3_temp_directory, nullptr);
}

// Extension loading runs native code: SQLite's switch for it stays off unless the shell allows
// it, and SQLite answers as for any connection that has it off.
TEST_F(SqliteRootTest, ExtensionsLoadOnlyWhereTheShellAllowsThem) {
    EXPECT_EQ(Show("sqlite.open_memory():load_extension(dir .. 'missing_extension')"), "false,not authorized");
    EXPECT_EQ(Show("sqlite.open_memory():load_extension()"), "true");
    EXPECT_EQ(Show("(function() local db = sqlite.open_memory() return db:exec(\"SELECT load_extension('x')\"), db:errmsg() end)()"),
              "1,not authorized");

    UseRoot(env, true);
    const std::string answer = Show("sqlite.open_memory():load_extension(dir .. 'missing_extension')");
    EXPECT_THAT(answer, HasSubstr("false,"));
    EXPECT_THAT(answer, HasSubstr("missing_extension"));
    EXPECT_THAT(answer, ::testing::Not(HasSubstr("not authorized")));
}

// Without a root from the shell, names are SQLite's: relative to the working folder.
TEST_F(SqliteTest, WithoutARootNamesAreRelativeToTheWorkingFolder) {
    const std::string name = "rook-sqlite-cwd-" + std::to_string(::getpid()) + ".db";
    env.SetGlobal("name", name);
    EXPECT_EQ(Eval("local db = sqlite.open(name) local f = db:db_filename('main') db:close() return f").As<std::string>(),
              (fs::current_path() / name).string());
    EXPECT_EQ(RootVfsCount(), 0);
    fs::remove(name);
}

}  // namespace
}  // namespace rook::lua
