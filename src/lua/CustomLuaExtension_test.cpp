// The built-in modules in the shell's environment: every one reachable by require, and the
// databases scripts open by a relative name kept below the document root.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

class BuiltinModulesInTheShell : public testing::LuaTest {};

TEST_F(BuiltinModulesInTheShell, EveryModuleIsRequiredByItsName) {
    for (const lua::BuiltinModule& m : lua::BuiltinModules()) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(Env().DoString(std::string("return type(require('") + m.name + "'))")[0].As<std::string>(), "table");
    }
}

TEST_F(BuiltinModulesInTheShell, ARelativeDatabaseNameLivesBelowTheDocumentRoot) {
    Env().DoString(R"(
        local sqlite = require('sqlite')
        local db = assert(sqlite.open('game.db'))
        assert(db:exec('CREATE TABLE t(x); INSERT INTO t VALUES (42)') == sqlite.OK)
        db:close()
        local escaped, code = sqlite.open('../outside.db')
        assert(escaped == nil and code == sqlite.CANTOPEN, 'a name climbing out of the root is refused')
    )");
    EXPECT_TRUE(fs::exists(doc / "game.db"));
    EXPECT_FALSE(fs::exists(doc.parent_path() / "outside.db"));
}

}  // namespace
}  // namespace rook
