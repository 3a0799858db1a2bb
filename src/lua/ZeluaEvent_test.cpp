#include "lua/ZeluaEvent.h"

#include <gtest/gtest.h>

#include "testing/LuaTest.h"
#include "lua/bind/LuaError.h"

namespace rook {
namespace {

class ZeluaEventTest : public testing::LuaTest {
protected:
    void Lua(const char* chunk) { Env().DoString(chunk); }
    int NotFound() const {
        int n = 0;
        for (const auto& [type, line] : lines) n += line.find("======ZeluaEvent===CallEvent=== Not Find ====") != std::string::npos;
        return n;
    }
};

TEST_F(ZeluaEventTest, ANewRegistrationReplacesTheOld) {
    Lua("ZeluaEvent.AddEvent('SetToken', function(t) first = t end)\n"
        "ZeluaEvent.AddEvent('SetToken', function(t, n) second = t .. n end)");
    ZeluaEvent::Raise("SetToken", "abc", 1);
    EXPECT_TRUE(Env().Global("first").isNil());
    EXPECT_EQ(Global<std::string>("second"), "abc1");
}

TEST_F(ZeluaEventTest, ClearedOrDeletedNamesLogNotFoundAndCallNothing) {
    Lua("ZeluaEvent.AddEvent('SetToken', function() called = true end)\n"
        "ZeluaEvent.AddEvent('ClickNotify', function() called = true end)");
    ZeluaEvent::DelEvent("ClickNotify");
    ZeluaEvent::CallEvent("ClickNotify", {});
    ZeluaEvent::Clear();
    ZeluaEvent::CallEvent("SetToken", {Env().MakeRef(std::string("t"))});
    ZeluaEvent::Raise("NeverRegistered");
    EXPECT_TRUE(Env().Global("called").isNil());
    EXPECT_EQ(NotFound(), 3);
}

TEST_F(ZeluaEventTest, ScriptsRaiseWithArgumentsAndErrorsReachTheRaiser) {
    Lua("ZeluaEvent.AddEvent('HandleLog', function(msg, stack, kind) got = msg .. '|' .. stack .. '|' .. kind end)\n"
        "ZeluaEvent.CallEvent('HandleLog', 'm', 's', 3)");
    EXPECT_EQ(Global<std::string>("got"), "m|s|3");
    Lua("ZeluaEvent.AddEvent('Bad', function() error('callback failed') end)");
    EXPECT_THROW(ZeluaEvent::Raise("Bad"), lua::LuaError);
    EXPECT_THROW(Lua("ZeluaEvent.AddEvent('X', 5)"), lua::LuaError);
    EXPECT_EQ(Env().DoString("return ZeluaEventType.LoginSuccess")[0].As<int>(), 0);
}

TEST_F(ZeluaEventTest, ACallbackOfARecreatedEnvironmentFailsCleanly) {
    Lua("ZeluaEvent.AddEvent('SetToken', function() end)");
    LuaModule::ReCreate();
    EXPECT_THROW(ZeluaEvent::Raise("SetToken"), lua::LuaError);
    EXPECT_THROW(ZeluaEvent::CallEvent("SetToken", {}), lua::LuaError);
}

}  // namespace
}  // namespace rook
