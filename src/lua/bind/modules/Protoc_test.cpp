#include "lua/bind/modules/Protoc.h"

#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

namespace fs = std::filesystem;
namespace gpb = google::protobuf;
using ::testing::HasSubstr;

class ProtocTest : public LuaEnvTest {
protected:
    void SetUp() override {
        RegisterBuiltinModules(env);
        env.DoString("protoc = require 'protoc' pb = require 'pb' p = protoc.new()");
    }
};

// Include paths in a temporary folder of the test's own.
class ProtocFileTest : public ProtocTest {
protected:
    void SetUp() override {
        ProtocTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "rook-protoc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "protos" / "game");
        Write("protos/common.proto", "syntax = \"proto3\"; package common; message Pos { int32 x = 1; int32 y = 2; }");
        Write("protos/game/unit.proto",
              "syntax = \"proto3\"; package game; import \"common.proto\";\n"
              "message Unit { string name = 1; common.Pos pos = 2; }");
        Write("secret.proto", "syntax = \"proto3\"; message Secret { string key = 1; }");
        env.SetGlobal("protos", (dir / "protos").string());
        env.DoString("p:addpath(protos)");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    fs::path dir;
};

TEST_F(ProtocTest, LoadedTextEncodesAndDecodes) {
    env.DoString(R"(
        assert(p:load([[
            syntax = "proto3";
            package shop;
            enum Kind { NONE = 0; GEM = 1; }
            message Item { string name = 1; int64 price = 2; Kind kind = 3; repeated int32 tags = 4; }
            message Order { repeated Item items = 1; map<string, int32> counts = 2; }
        ]], 'shop.proto') == true)
        local bytes = pb.encode('shop.Order', {
            items = { { name = 'ruby', price = 9007199254740993, kind = 'GEM', tags = { 1, 2 } } },
            counts = { ruby = 3 },
        })
        local order = pb.decode('shop.Order', bytes)
        local item = order.items[1]
        assert(item.name == 'ruby' and item.price == 9007199254740993 and item.kind == 'GEM')
        assert(item.tags[2] == 2 and order.counts.ruby == 3)
    )");
}

TEST_F(ProtocTest, TheModuleIsACompilerToo) {
    env.DoString(R"(
        assert(protoc:load 'message Phone { optional string name = 1; optional int64 number = 2; }')
        assert(pb.decode('Phone', pb.encode('Phone', { name = 'a', number = 12312341234 })).number == 12312341234)
        assert(protoc.reload() == true)
    )");
}

TEST_F(ProtocTest, ParseStillWorksAfterPbForgetsEverything) {
    // parse decodes with pb's google.protobuf.FileDescriptorProto, which require put there and
    // pb.clear() takes away again.
    env.DoString(R"(
        assert(pb.type('.google.protobuf.FileDescriptorProto'))
        pb.clear()
        assert(p:parse('message After {}', 'after.proto').message_type[1].name == 'After')
    )");
}

TEST_F(ProtocTest, ASchemaCarryingTheWellKnownFilesLoadsBesideThem) {
    // A game's schema compiled with its imports holds descriptor.proto again; pb has it already.
    env.DoString(R"(
        p.include_imports = true
        assert(p:load([[
            import "google/protobuf/descriptor.proto";
            import "google/protobuf/timestamp.proto";
            message Wrap { optional google.protobuf.FileDescriptorProto file = 1; optional google.protobuf.Timestamp at = 2; }
        ]], 'wrap.proto'))
        local w = pb.decode('Wrap', pb.encode('Wrap', { file = { name = 'inner.proto' }, at = { seconds = 5 } }))
        assert(w.file.name == 'inner.proto' and w.at.seconds == 5)
        assert(protoc.reload() == true)
    )");
}

TEST_F(ProtocTest, CompileAnswersAFileDescriptorSet) {
    const std::string bytes =
        Eval("return p:compile('syntax = \"proto2\"; package t; message M { required int32 id = 1; }', 'm.proto')")
            .As<std::string>();
    gpb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(bytes));
    ASSERT_EQ(set.file_size(), 1);
    gpb::DescriptorPool pool;
    const gpb::FileDescriptor* file = pool.BuildFile(set.file(0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), "m.proto");
    const gpb::Descriptor* m = pool.FindMessageTypeByName("t.M");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->FindFieldByName("id")->is_required());
}

TEST_F(ProtocTest, ParseAnswersTheDescriptorAsATable) {
    env.DoString(R"(
        local t = p:parse('syntax = "proto3"; package a.b; message X { string s = 1; }', 'x.proto')
        assert(t.name == 'x.proto' and t.package == 'a.b' and t.syntax == 'proto3')
        assert(t.message_type[1].name == 'X' and t.message_type[1].field[1].name == 's')
        assert(p.loaded['x.proto'].message_type[1].name == 'X')
    )");
}

TEST_F(ProtocTest, FaultsInTheTextAreErrorsWithTheirPlace) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"message A { optional int32 a = 1 }", "bad.proto:1:34:"},
        {"message A { optional Missing m = 1; }", "\"Missing\" is not defined"},
        {"message A { optional int32 a = 1; optional int32 b = 1; }", "has already been used"},
        {"syntax = \"proto3\"; import \"nowhere.proto\"; message A {}", "nowhere.proto"},
        {"syntax = \"proto4\";", "proto4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        env.SetGlobal("text", std::string(c.text));
        const std::string error = ErrorOf("p:load(text, 'bad.proto')");
        EXPECT_THAT(error, HasSubstr(c.message));
        // The error is the caller's: it names the script's line, not the module's.
        EXPECT_THAT(error, ::testing::StartsWith("[string \"chunk\"]:1:"));
    }
    EXPECT_THAT(ErrorOf("p:load(42)"), HasSubstr("schema text expected, got number"));
    EXPECT_THAT(ErrorOf("p.load({}, 'x')"), HasSubstr("protoc compiler expected"));
}

TEST_F(ProtocTest, ImportsResolveToTextsCompiledBefore) {
    env.DoString(R"(
        assert(p:load('syntax = "proto3"; package base; message Id { uint64 v = 1; }', 'base.proto'))
        assert(p:load('syntax = "proto3"; import "base.proto"; message Ref { base.Id id = 1; }', 'ref.proto'))
        local r = pb.decode('Ref', pb.encode('Ref', { id = { v = 5 } }))
        assert(r.id.v == 5)
        -- another compiler has not seen base.proto
        local ok, err = pcall(protoc.new().compile, protoc.new(), 'import "base.proto";', 'other.proto')
        assert(not ok and err:find('base.proto'), err)
    )");
}

TEST_F(ProtocTest, IncludeImportsPutsTheImportedFilesInTheSet) {
    env.DoString(R"(
        p:compile('message Dep {}', 'dep.proto')
        local text = 'import "dep.proto"; import "google/protobuf/any.proto"; message Top { optional Dep d = 1; optional google.protobuf.Any a = 2; }'
        only = p:compile(text, 'top.proto')
        p.include_imports = true
        all = p:compile(text, 'top.proto')
    )");
    gpb::FileDescriptorSet only;
    gpb::FileDescriptorSet all;
    ASSERT_TRUE(only.ParseFromString(env.Global("only").As<std::string>()));
    ASSERT_TRUE(all.ParseFromString(env.Global("all").As<std::string>()));
    ASSERT_EQ(only.file_size(), 1);
    ASSERT_EQ(all.file_size(), 3);
    // Imports first, as protoc writes them.
    EXPECT_EQ(all.file(2).name(), "top.proto");
    gpb::DescriptorPool pool;
    for (const auto& file : all.file()) ASSERT_NE(pool.BuildFile(file), nullptr) << file.name();
}

TEST_F(ProtocTest, AnUnnamedTextLoadsTwiceAndBesideOthers) {
    // Each unnamed text is its own file: loading a second one keeps the first one's types, and
    // loading the same text again does not clash with itself.
    env.DoString(R"(
        assert(p:load('message First { optional int32 a = 1; }'))
        assert(p:load('message Second { optional int32 b = 1; }'))
        assert(p:load('message First { optional int32 a = 1; }'))
        assert(pb.decode('First', pb.encode('First', { a = 1 })).a == 1)
        assert(pb.decode('Second', pb.encode('Second', { b = 2 })).b == 2)
    )");
}

TEST_F(ProtocTest, UnknownImportHandlers) {
    env.DoString(R"(
        local text = 'import "gone.proto"; message U { optional int32 a = 1; }'
        assert(not pcall(p.compile, p, text, 'u.proto'))
        p.unknown_import = true
        assert(p:compile(text, 'u.proto'))
        p.unknown_import = '^go'
        assert(p:compile(text, 'u.proto'))
        p.unknown_import = '^other'
        assert(not pcall(p.compile, p, text, 'u.proto'))
        local asked = {}
        p.unknown_import = function(self, name)
            asked[#asked + 1] = name
            return 'message Gone { optional int32 g = 1; }'
        end
        -- pb knows only what it is given: the handler's file goes along with the imports
        p.include_imports = true
        assert(p:load('import "gone.proto"; message V { optional Gone g = 1; }', 'v.proto'))
        assert(asked[1] == 'gone.proto')
        assert(pb.decode('V', pb.encode('V', { g = { g = 4 } })).g.g == 4)
        -- a handler may answer a parsed descriptor, as p:parse gives it
        local q = protoc.new()
        q.unknown_import = function(self, name) return p:parse('message Far { optional int32 f = 1; }', name) end
        assert(q:compile('import "far.proto"; message W { optional Far f = 1; }', 'w.proto'))
    )");
}

TEST_F(ProtocTest, OptionsChangeWhatIsAccepted) {
    env.DoString(R"(
        local opt = 'syntax = "proto3"; message O { optional int32 a = 1; }'
        assert(p:compile(opt, 'o.proto'))
        p.proto3_optional = false
        local ok, err = pcall(p.compile, p, opt, 'o.proto')
        assert(not ok and err:find("proto3 disallow 'optional' label", 1, true), err)

    )");
}

TEST_F(ProtocTest, UnknownTypeHandlers) {
    env.DoString(R"(
        local loose = 'message L { optional Elsewhere e = 1; optional Far.Away f = 2; }'
        local ok, err = pcall(p.compile, p, loose, 'l.proto')
        assert(not ok and err:find('"Elsewhere" is not defined', 1, true), err)
        p.unknown_type = true
        assert(p:compile(loose, 'l.proto'))
        -- a pattern must cover every unknown name
        p.unknown_type = '^Elsewhere$'
        ok, err = pcall(p.compile, p, loose, 'l.proto')
        assert(not ok and err:find("L.f: unknown type 'Far.Away'", 1, true), err)
        p.unknown_type = '^[EF]'
        assert(p:compile(loose, 'l.proto'))
        p.unknown_type = 42
        ok, err = pcall(p.compile, p, loose, 'l.proto')
        assert(not ok and err:find('unknown_type: true, a Lua pattern or a function expected'), err)
    )");
    // A handler that maps unknown names onto types pb knows: the loaded result then works.
    env.DoString(R"(
        p.unknown_type = nil
        assert(p:load('enum Mood { CALM = 0; ANGRY = 1; } message Known { optional int32 v = 1; }', 'known.proto'))
        local asked = {}
        p.unknown_type = function(self, name)
            asked[#asked + 1] = name
            if name == 'Feeling' then return '.Mood', 'enum' end
            return '.Known', 'message'
        end
        assert(p:load('message Uses { optional Feeling f = 1; optional Other o = 2; }', 'uses.proto'))
        assert(asked[1] == 'Feeling' and asked[2] == 'Other')
        local u = pb.decode('Uses', pb.encode('Uses', { f = 'ANGRY', o = { v = 3 } }))
        assert(u.f == 'ANGRY' and u.o.v == 3)
        p.unknown_type = function() return '.Mood', 'table' end
        local ok, err = pcall(p.compile, p, 'message Odd { optional X x = 1; }', 'odd.proto')
        assert(not ok and err:find("kind 'table'"), err)
        p.unknown_type = function() error('handler broke') end
        ok, err = pcall(p.compile, p, 'message Odd { optional X x = 1; }', 'odd.proto')
        assert(not ok and err:find('handler broke'), err)
    )");
}

TEST_F(ProtocTest, DeepNestingIsRefused) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "message M" + std::to_string(i) + " { ";
    for (int i = 0; i < 200; ++i) text += "} ";
    env.SetGlobal("deep", text);
    EXPECT_THAT(ErrorOf("p:compile(deep, 'deep.proto')"), HasSubstr("deep.proto: nested deeper than 64 levels"));
}

TEST_F(ProtocFileTest, LoadfileReadsThroughTheIncludePaths) {
    env.DoString(R"(
        p.include_imports = true
        assert(p:loadfile('game/unit.proto') == true)
        local u = pb.decode('game.Unit', pb.encode('game.Unit', { name = 'knight', pos = { x = 3, y = -4 } }))
        assert(u.name == 'knight' and u.pos.y == -4)
        assert(p.loaded['game/unit.proto'] and p.loaded['common.proto'] == nil)
        assert(#p:compilefile('common.proto') > 0)
        assert(p:parsefile('common.proto').package == 'common')
        p:delpath(protos)
        local ok, err = pcall(p.loadfile, p, 'game/unit.proto')
        assert(not ok and err:find('not found in the include paths'), err)
    )");
}

TEST_F(ProtocFileTest, ReadsStayInsideTheIncludePaths) {
    fs::create_symlink(dir / "secret.proto", dir / "protos" / "link.proto");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"../secret.proto", "climbs out"},
        {"game/../../secret.proto", "climbs out"},
        {"/etc/hostname", "absolute"},
        {"link.proto", "leads out of the include path"},
        {"game\\\\unit.proto", "bad characters"},
        {"", "empty file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(ErrorOf(std::string("p:loadfile('") + c.name + "')"), HasSubstr(c.message));
    }
    // An import is read by the same rules.
    Write("protos/sneaky.proto", "import \"../secret.proto\"; message S { optional Secret s = 1; }");
    EXPECT_THAT(ErrorOf("p:compilefile('sneaky.proto')"), HasSubstr("secret.proto"));
}

TEST_F(ProtocFileTest, FilesAreCapped) {
    {
        std::ofstream out(dir / "protos" / "huge.proto", std::ios::binary);
        out << "message Huge {}\n";
    }
    fs::resize_file(dir / "protos" / "huge.proto", kProtocMaxFileBytes + 1);
    EXPECT_THAT(ErrorOf("p:compilefile('huge.proto')"), HasSubstr("huge.proto: larger than"));
}

}  // namespace
}  // namespace rook::lua
