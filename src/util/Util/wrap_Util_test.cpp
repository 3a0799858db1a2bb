#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "lua/ZeluaEvent.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/device/PlayerPrefs.h"
#include "platform/engine/scene/DestroyQueue.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Engine.h"
#include "testing/ContentTest.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

template <class T>
T Eval(lua::LuaEnv& env, const std::string& expression) {
    return env.DoString("return " + expression)[0].As<T>();
}

TEST(LuaUtil, BytesTravelAsLuaStrings) {
    lua::LuaEnv env;
    EXPECT_TRUE(Eval<bool>(env, "Util.UnzipBytes(Util.Zip('a\\0b\\255')) == 'a\\0b\\255'"));
    EXPECT_EQ(Eval<std::string>(env, "Util.md5('')"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Eval<std::string>(env, "Util.FromBase64String('aGk=')"), "hi");
    EXPECT_EQ(Eval<int>(env, "Util.ComputeHash('hero')"), Util::ComputeHash("hero"));
    EXPECT_EQ(Eval<int>(env, "#Util.NameBytes('ui/main')"), static_cast<int>(Util::NameBytes("ui/main").size()));
}

TEST(LuaUtil, NumericConversionsTakeScriptValues) {
    lua::LuaEnv env;
    struct Case {
        const char* expression;
        int64_t expected;
    };
    const Case cases[] = {{"Util.Int(nil)", 0},      {"Util.Int(2.5)", 2},        {"Util.Int(3.5)", 4},
                          {"Util.Int('12')", 12},    {"Util.Long(2^40)", 1LL << 40}, {"Util.Long(9007199254740993)", 9007199254740993LL}};
    for (const auto& c : cases) EXPECT_EQ(Eval<int64_t>(env, c.expression), c.expected) << c.expression;
    EXPECT_DOUBLE_EQ(Eval<double>(env, "Util.Float(1.005)"), Util::Float(1.005));
    EXPECT_THROW(env.DoString("return Util.Int({})"), lua::LuaError);
    EXPECT_THROW(env.DoString("return Util.Int(2^40)"), lua::LuaError);
    EXPECT_TRUE(Eval<bool>(env, "math.type(Util.Random(1, 3)) == 'integer' and math.type(Util.Random(1.5, 2)) == 'float'"));
}

TEST(LuaUtil, FileFailuresBecomeLuaErrorsNamingThePath) {
    lua::LuaEnv env;
    const fs::path dir = fs::temp_directory_path() / ("rook-wrap-util-" + std::to_string(::getpid()));
    env.SetGlobal("dir", dir.string());
    env.DoString("Util.EnsureHaveDir(dir)  Util.WriteFile(dir .. '/a.bin', 'xyz')");
    EXPECT_EQ(Eval<int64_t>(env, "Util.fileSize(dir .. '/a.bin')"), 3);
    try {
        env.DoString("return Util.md5file(dir .. '/missing.bin')");
        ADD_FAILURE() << "md5file of a missing file passed";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("md5file() fail"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}

TEST(LuaUtil, CallMethodAnswersTheResultsOrNothing) {
    lua::LuaEnv env;
    env.DoString("t = {sub = {add = function(a, b) return a + b, 'sum' end}}");
    EXPECT_TRUE(Eval<bool>(env, "select('#', Util.CallMethod(t, 'sub.missing')) == 0"));
    EXPECT_TRUE(Eval<bool>(env, "(function() local n, s = Util.CallMethod(t, 'sub.add', 2, 3) return n == 5 and s == 'sum' end)()"));
    EXPECT_THROW(env.DoString("Util.CallMethod({f = function() error('boom') end}, 'f')"), lua::LuaError);
}

// Every member of Util and KTool that scripts reach, with the kind they reach it as.
TEST(LuaUtil, EveryMemberIsReachableWithItsKind) {
    lua::LuaEnv env;
    struct Member {
        const char* name;  // of Util, unless it names its class
        const char* kind;  // "function" (called with '.'), "field" or "event"
    };
    const Member members[] = {
        {"LUADLL", "field"}, {"Click", "event"},
        {"Zip", "function"}, {"Unzip", "function"}, {"UnzipBytes", "function"}, {"PackZip", "function"},
        {"ZipFolder", "function"}, {"md5", "function"}, {"MD5ForBytes", "function"}, {"MD5Path", "function"},
        {"MD5ToPath", "function"}, {"md5file", "function"}, {"ComputeHash", "function"}, {"Escape", "function"},
        {"Strip", "function"}, {"NameBytes", "function"}, {"Offset", "function"}, {"WriteFile", "function"},
        {"WriteTextFile", "function"}, {"EnsureHaveDir", "function"}, {"DeleteFile", "function"},
        {"DeleteDir", "function"}, {"DirectoryCopy", "function"}, {"IsIgnoreFile", "function"},
        {"fileSize", "function"}, {"GetFileText", "function"}, {"IsAndroid", "function"}, {"IsEditor", "function"},
        {"IsWin", "function"}, {"IsIos", "function"}, {"GetPlatformStr", "function"}, {"GetDeviceOS", "function"},
        {"GetUdid", "function"}, {"GetDeviceId", "function"}, {"GetDevice", "function"},
        {"GetDeviceMemory", "function"}, {"GetSystemInfoProcessorFrequency", "function"},
        {"GetProcessorCount", "function"}, {"GetLocalLanguage", "function"}, {"GetCountry", "function"},
        {"GetPlatformUrl", "function"}, {"GetLocalIP", "function"}, {"GetDeviceAdId", "function"},
        {"SetMultiTouchEnabled", "function"}, {"GetTime", "function"}, {"GetNowMS", "function"},
        {"GetTimestamp", "function"}, {"GetGBLength", "function"}, {"GetStringByLimit", "function"},
        {"ClearEmoji", "function"}, {"Uid", "function"}, {"FromBase64String", "function"}, {"Int", "function"},
        {"Long", "function"}, {"Float", "function"}, {"Random", "function"}, {"Child", "function"},
        {"Peer", "function"}, {"Get", "function"}, {"Add", "function"}, {"ClearChild", "function"},
        {"GetNewMat", "function"}, {"SpriteCreate", "function"}, {"ParticleSystemLength", "function"},
        {"MonoGc", "function"}, {"ResourcesUnloadUnusedAssets", "function"},
        {"GetStartMemoryLeakCheck", "function"}, {"GetCurrentMemoryLeakCheck", "function"},
        {"GetConpareMemoryLeakCheck", "function"}, {"ModeInfo", "function"}, {"CallScriptMethod", "function"},
        {"CallMethod", "function"}, {"GetPlayerData", "function"}, {"SetPlayerData", "function"},
        {"CleanPlayerData", "function"}, {"PlaySESonaraSound", "function"}, {"PlayBGMSonaraSound", "function"},
        {"SonaraInitCompoent", "function"}, {"CloseSocket", "function"},
        {"KTool.HasWriteAccessToFolder", "function"},
    };
    env.DoString(R"(
        function KindOf(v)
            if type(v) == 'function' then return 'function' end
            local ok, add = pcall(function() return v.Add end)
            local _, remove = pcall(function() return v.Remove end)
            if ok and type(add) == 'function' and type(remove) == 'function' then return 'event' end
            if v ~= nil then return 'field' end
            return 'missing'
        end)");
    for (const auto& m : members) {
        const std::string name = m.name;
        const bool qualified = name.find('.') != std::string::npos;
        const std::string path = qualified ? name : "Util." + name;
        EXPECT_EQ(Eval<std::string>(env, "KindOf(" + path + ")"), m.kind) << path;
    }
    EXPECT_EQ(Eval<std::string>(env, "Util.LUADLL"), "zelua");
}

TEST(LuaUtil, ClickTakesAndDropsScriptHandlers) {
    lua::LuaEnv env;
    env.DoString("calls = 0  function onClick() calls = calls + 1 end  Util.Click:Add(onClick)");
    Util::Click.Raise();
    env.DoString("Util.Click:Remove(onClick)");
    Util::Click.Raise();
    EXPECT_EQ(Eval<int>(env, "calls"), 1);
}

// The overload goes by the Lua subtypes of the arguments, not by their values.
TEST(LuaUtil, RandomPicksTheOverloadByNumberSubtype) {
    lua::LuaEnv env;
    struct Case {
        const char* call;
        const char* type;
        double low, high;
    };
    const Case cases[] = {
        {"Util.Random(0, 1)", "integer", 0, 0},       {"Util.Random(3, 7)", "integer", 3, 6},
        {"Util.Random(5, 5)", "integer", 5, 5},       {"Util.Random(0.0, 1.0)", "float", 0, 1},
        {"Util.Random(0, 1.0)", "float", 0, 1},       {"Util.Random(2.0, 2)", "float", 2, 2},
        {"Util.Random(-1.5, 1.5)", "float", -1.5, 1.5},
    };
    for (const auto& c : cases) {
        for (int draw = 0; draw < 50; ++draw) {
            const auto results = env.DoString(std::string("local r = ") + c.call + " return math.type(r), r");
            EXPECT_EQ(results[0].As<std::string>(), c.type) << c.call;
            const double r = results[1].As<double>();
            EXPECT_GE(r, c.low) << c.call;
            EXPECT_LE(r, c.high) << c.call;
        }
    }
    // Integer-valued floats used to draw the integer 0 every time.
    EXPECT_TRUE(Eval<bool>(env, "(function() for _ = 1, 200 do local r = Util.Random(0.0, 1.0) "
                                "if r > 0 and r < 1 then return true end end return false end)()"));
    const std::pair<const char*, const char*> refused[] = {
        {"Util.Random('a', 1)", "bad argument #1 to 'Util.Random' (number expected, got string)"},
        {"Util.Random(0)", "bad argument #2 to 'Util.Random' (number expected, got nil)"},
        {"Util.Random(0, 1 << 40)", "bad argument #2 to 'Util.Random' (integer out of the 32-bit range)"},
    };
    for (const auto& [call, message] : refused) {
        try {
            env.DoString(std::string("return ") + call);
            ADD_FAILURE() << call << " passed";
        } catch (const lua::LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Byte buffers are the scripts' streams: CopyTo takes what is left of one and writes it where
// the other stands, block by block.
TEST(LuaUtil, CopyToCopiesTheRestOfOneBufferIntoAnother) {
    lua::LuaEnv env;
    env.DoString("function pattern(n) local t = {} for i = 1, n do t[i] = string.char((i * 7) % 256) end "
                 "return table.concat(t) end");
    struct Case {
        const char* name;
        const char* setup;     // makes src and dest
        const char* expected;  // dest's bytes after the copy
    };
    const Case cases[] = {
        {"an empty source", "src = ByteBuffer('') dest = ByteBuffer()", "''"},
        {"less than a block", "src = ByteBuffer('hero') dest = ByteBuffer()", "'hero'"},
        {"exactly one block", "src = ByteBuffer(pattern(4096)) dest = ByteBuffer()", "pattern(4096)"},
        {"blocks and a rest", "src = ByteBuffer(pattern(10000)) dest = ByteBuffer()", "pattern(10000)"},
        {"binary bytes", "src = ByteBuffer('a\\0b\\255') dest = ByteBuffer()", "'a\\0b\\255'"},
        {"from the source's position", "src = ByteBuffer('\\0\\0\\0\\5tail') src:ReadInt32() dest = ByteBuffer()", "'tail'"},
        {"at the destination's position", "src = ByteBuffer('xy') dest = ByteBuffer() dest:WriteShort(1)", "'\\0\\1xy'"},
        {"inside a fixed destination", "src = ByteBuffer('xy') dest = ByteBuffer('abcd')", "'xycd'"},
        {"a buffer into itself", "src = ByteBuffer() src:WriteRawBytes('ab') dest = src", "'ab'"},
    };
    for (const auto& c : cases) {
        env.DoString(std::string(c.setup) + " Util.CopyTo(src, dest)");
        EXPECT_TRUE(Eval<bool>(env, std::string("dest:ToBytes() == ") + c.expected)) << c.name;
        EXPECT_TRUE(Eval<bool>(env, "src:ReadBytes(1) == ''")) << c.name << ": the source is not exhausted";
    }
    // The destination's position is past the copy: the next write follows it.
    env.DoString("src = ByteBuffer(pattern(5000)) dest = ByteBuffer() Util.CopyTo(src, dest) dest:WriteRawBytes('!')");
    EXPECT_TRUE(Eval<bool>(env, "dest:ToBytes() == pattern(5000) .. '!'"));

    const std::pair<const char*, const char*> refused[] = {
        {"Util.CopyTo(ByteBuffer('abcdef'), ByteBuffer('ab'))", "cannot grow"},
        {"local b = ByteBuffer('abc') b:Close() Util.CopyTo(b, ByteBuffer())", "closed"},
        {"local b = ByteBuffer() b:Close() Util.CopyTo(ByteBuffer('abc'), b)", "closed"},
        {"Util.CopyTo(nil, ByteBuffer())", "CopyTo"},
        {"Util.CopyTo('abc', ByteBuffer())", "CopyTo"},
    };
    for (const auto& [code, part] : refused) {
        try {
            env.DoString(code);
            ADD_FAILURE() << code << " passed";
        } catch (const lua::LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << code << ": " << e.what();
        }
    }
}

// Scripts read the digest caches as tables; what they do with them cannot change MD5ToPath.
TEST(LuaUtil, DigestCachesReadAsTablesThatScriptsCannotChange) {
    lua::LuaEnv env;
    env.DoString("digest = Util.MD5Path('Bundles/Android/ui/walk_cache')");
    EXPECT_TRUE(Eval<bool>(env, "Util.cachedMD5['Bundles/Android/ui/walk_cache'] == digest"));
    EXPECT_TRUE(Eval<bool>(env, "Util.md5ToPath[digest] == 'Bundles/Android/ui/walk_cache'"));
    env.DoString("local t = Util.md5ToPath t[digest] = 'elsewhere'");
    EXPECT_EQ(Eval<std::string>(env, "Util.MD5ToPath(digest)"), "Bundles/Android/ui/walk_cache");
    EXPECT_THROW(env.DoString("Util.cachedMD5 = {}"), lua::LuaError);
    EXPECT_THROW(env.DoString("Util.md5ToPath = {}"), lua::LuaError);
}

// A plain component type for Get and Add.
class UtilProbe : public engine::Component {
    ROOK_COMPONENT(UtilProbe)
};

// The scene and the stored settings are process-wide: each test gets fresh folders and ends
// with an empty scene and no bus callbacks.
class LuaUtilWorld : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        engine::ComponentRegistry::Register<UtilProbe>();
        env.DoString(R"(
            root = GameObject('root')
            a = GameObject('a')  a.transform:SetParent(root.transform)
            b = GameObject('b')  b.transform:SetParent(a.transform)
            c = GameObject('c')  c.transform:SetParent(root.transform))");
    }
    void TearDown() override {
        ZeluaEvent::Clear();
        engine::DestroyQueue::Clear();
        engine::Engine::Shutdown();
        ContentTest::TearDown();
    }
    lua::LuaEnv env;
};

TEST_F(LuaUtilWorld, ChildAndPeerFindObjectsByRelativePath) {
    struct Case {
        const char* call;
        const char* expected;  // a global's name, or "nil"
    };
    const Case cases[] = {
        {"Util.Child(root, 'a')", "a"},     {"Util.Child(root, 'a/b')", "b"}, {"Util.Child(root, 'b')", "nil"},
        {"Util.Child(a, 'b')", "b"},        {"Util.Child(root, 'x/b')", "nil"}, {"Util.Peer(a, 'c')", "c"},
        {"Util.Peer(b, 'x')", "nil"},       {"Util.Peer(root, 'a')", "nil"},  {"Util.Peer(a, 'a/b')", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Eval<bool>(env, std::string("rawequal(") + c.call + ", " + c.expected + ")")) << c.call;
    }
    env.DoString("Object.DestroyImmediate(a)");
    EXPECT_TRUE(Eval<bool>(env, "Util.Child(a, 'b') == nil and Util.Peer(a, 'c') == nil"));
}

TEST_F(LuaUtilWorld, GetAndAddGoByComponentTypeName) {
    EXPECT_TRUE(Eval<bool>(env, "Util.Get(root, 'a/b', 'UtilProbe') == nil"));
    env.DoString("first = Util.Add(b, 'UtilProbe')");
    EXPECT_TRUE(Eval<bool>(env, "rawequal(Util.Get(root, 'a/b', 'UtilProbe'), first)"));
    // Add replaces: the old one is destroyed, the new one is the only one.
    env.DoString("second = Util.Add(b, 'UtilProbe')");
    EXPECT_TRUE(Eval<bool>(env, "not rawequal(first, second) and IsNull(first) and not IsNull(second)"));
    EXPECT_TRUE(Eval<bool>(env, "rawequal(Util.Get(a, 'b', 'UtilProbe'), second)"));
    EXPECT_EQ(env.Global("b").As<std::shared_ptr<engine::GameObject>>()->GetComponents<UtilProbe>().size(), 1u);
    EXPECT_TRUE(Eval<bool>(env, "Util.Get(root, 'missing', 'UtilProbe') == nil"));
    try {
        env.DoString("Util.Add(b, 'Transform')");
        ADD_FAILURE() << "the Transform was replaced";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("Transform"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Eval<bool>(env, "not IsNull(b.transform)"));
}

TEST_F(LuaUtilWorld, ClearChildDestroysEveryChildAtTheEndOfTheFrame) {
    env.DoString("Util.ClearChild(root)");
    EXPECT_EQ(Eval<int>(env, "root.transform.childCount"), 2);  // not before the frame ends
    engine::DestroyQueue::RunDue();
    EXPECT_EQ(Eval<int>(env, "root.transform.childCount"), 0);
    EXPECT_TRUE(Eval<bool>(env, "IsNull(a) and IsNull(b) and IsNull(c) and not IsNull(root)"));
    env.DoString("Util.ClearChild(root)  Util.ClearChild(nil)");  // nothing left, nothing given
}

TEST_F(LuaUtilWorld, GetNewMatCopiesTheMaterial) {
    auto original = std::make_shared<engine::Material>("UI/Default", "panel");
    original->SetFloat("_Alpha", 0.5f);
    env.SetGlobal("mat", original);
    env.DoString("copy = Util.GetNewMat(mat)");
    auto copy = env.Global("copy").As<std::shared_ptr<engine::Material>>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->shader(), "UI/Default");
    EXPECT_FLOAT_EQ(copy->GetFloat("_Alpha"), 0.5f);
    copy->SetFloat("_Alpha", 1.0f);
    EXPECT_FLOAT_EQ(original->GetFloat("_Alpha"), 0.5f);
    EXPECT_TRUE(Eval<bool>(env, "Util.GetNewMat(nil) == nil"));
}

TEST_F(LuaUtilWorld, SpriteCreateCutsARegionOfTheTexture) {
    auto texture = std::make_shared<engine::Texture2D>(64, 32, "atlas");
    env.SetGlobal("tex", texture);
    env.DoString("s = Util.SpriteCreate(tex, Rect(8, 0, 16, 16), Vector2(0.5, 0.5))");
    auto sprite = env.Global("s").As<std::shared_ptr<engine::Sprite>>();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect(), (engine::Rect{8, 0, 16, 16}));
    // A region leaving the texture gives no sprite.
    EXPECT_TRUE(Eval<bool>(env, "Util.SpriteCreate(tex, Rect(60, 0, 16, 16), Vector2(0, 0)) == nil"));
}

TEST_F(LuaUtilWorld, ParticleSystemLengthIsZeroWithoutParticleSystems) {
    EXPECT_DOUBLE_EQ(Eval<double>(env, "Util.ParticleSystemLength(root.transform)"), 0.0);
}

TEST_F(LuaUtilWorld, PlayerDataIsStoredAcrossRuns) {
    env.DoString("Util.SetPlayerData('country', 'FR')  Util.SetPlayerData('lang', '中文')");
    engine::PlayerPrefs::Reload();  // as the next run finds the file
    EXPECT_EQ(Eval<std::string>(env, "Util.GetPlayerData('country')"), "FR");
    EXPECT_EQ(Eval<std::string>(env, "Util.GetPlayerData('lang')"), "中文");
    EXPECT_EQ(Eval<std::string>(env, "Util.GetPlayerData('never')"), "");
    env.DoString("Util.CleanPlayerData()");
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(Eval<std::string>(env, "Util.GetPlayerData('country')"), "");
}

TEST_F(LuaUtilWorld, AdvertisingIdArrivesOnTheEventBus) {
    env.DoString("ZeluaEvent.AddEvent('SetAdVertisingID', function(id) adId = id end)  Util.GetDeviceAdId()");
    EXPECT_TRUE(Eval<bool>(env, "adId == nil"));  // this device has no advertising service
    AdvertisingIdArrived("38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_EQ(Eval<std::string>(env, "adId"), "38400000-8cf0-11bd-b23e-10b96e40000d");
}

TEST_F(LuaUtilWorld, SoundBankCallsReachTheManager) {
    env.DoString("Util.SonaraInitCompoent()  Util.PlaySESonaraSound('ui_click')  Util.PlayBGMSonaraSound('bgm_main')");
    EXPECT_THROW(env.DoString("Util.PlaySESonaraSound({})"), lua::LuaError);
}

// Until the sound banks exist the calls answer nothing and fail nowhere, for event numbers as
// for texts.
TEST_F(LuaUtilWorld, SoundBankCallsAreNeutralUntilTheBanksExist) {
    EXPECT_TRUE(Eval<bool>(env, "select('#', Util.PlaySESonaraSound(1001)) == 0 and "
                                "select('#', Util.PlayBGMSonaraSound(2002)) == 0 and "
                                "select('#', Util.SonaraInitCompoent()) == 0"));
}

}  // namespace
}  // namespace rook
