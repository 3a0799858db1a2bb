// The logging and utility classes walked from Lua against docs/lua/util.md.

#include <gtest/gtest.h>

#include "lua/bind/LuaEnv.h"
#include "testing/ContentTest.h"
#include "testing/ScriptFaceReference.h"
#include "util/Debuger.h"
#include "util/Log.h"
#include "util/OMDebugLogger.h"

namespace rook {
namespace {

// The walk calls every function once with a table for an argument, so it runs among fresh
// folders (stored settings, log files) and puts back the class-wide state a call could change.
class UtilFaceWalkTest : public testing::ContentTest {
protected:
    void TearDown() override {
        OMDebugger::Runtime::OMDebugLogger::SetLogHelper(nullptr);
        Log::SetIsLogFile(false);
        while (Debuger::RecordPos() > 0) Debuger::EndRecordTime(false);
        ContentTest::TearDown();
    }
};

TEST_F(UtilFaceWalkTest, EveryMemberIsWhereTheReferenceSays) {
    lua::LuaEnv env;
    // Only GlitchmoorTool has instance members; every other class of the family is class-wide.
    const auto problems = testing::WalkFamily(env, "util", {{"GlitchmoorTool", "GlitchmoorTool.Instance"}});
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
