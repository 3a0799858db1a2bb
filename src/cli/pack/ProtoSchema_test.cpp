/*
 * Checks the schema compiler on small schemas written to a temporary folder, then on the example
 * project. The fixture supplies that folder and the Lua environment, so one test can compile a
 * schema and have scripts encode and decode a message with it. Other tests cover error positions,
 * folders without a schema, and the packed copy inside the Lua package.
 */
#include "cli/pack/ProtoSchema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <google/protobuf/descriptor.pb.h>

#include <fstream>

#include "cli/pack/ContentPacker.h"
#include "testing/LuaEnvTest.h"
#include "lua/bind/modules/BuiltinModules.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ProtoSchemaTest : public lua::LuaEnvTest {
protected:
    void SetUp() override {
        // The process id keeps test runs that go on at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("rook-proto-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        // An ofstream does not create folders, so a path such as "sub/dup.proto" needs its parent
        // made first.
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    // The message of the compile error.
    std::string CompileError() {
        try {
            ProtoSchema::Compile(dir);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        // Reached when the compile succeeds; the empty text then fails the caller's substring
        // check.
        return "";
    }
    fs::path dir;
};

const char kCommon[] = R"(syntax = "proto3";
package game.common;
message Vec2 { int32 x = 1; int32 y = 2; }
)";

const char kMarch[] = R"(syntax = "proto3";
package game;
import "common/geo.proto";
message March { string army = 1; repeated game.common.Vec2 path = 2; }
)";

TEST_F(ProtoSchemaTest, ImportsComeFirstAndTheScriptsDecodeWithTheResult) {
    Write("common/geo.proto", kCommon);
    Write("march.proto", kMarch);
    const CompiledSchema schema = ProtoSchema::Compile(dir);
    // Each file once, after what it imports, although both are sources as well.
    EXPECT_THAT(schema.files, ElementsAre("common/geo.proto", "march.proto"));
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(schema.bytes));
    ASSERT_EQ(set.file_size(), 2);
    EXPECT_EQ(set.file(1).dependency(0), "common/geo.proto");

    lua::RegisterBuiltinModules(env);
    env.SetGlobal("schema", schema.bytes);
    // The second point has a negative x and no y, so the round trip also covers a signed value and
    // a field left at its default.
    env.DoString(R"(
        pb = require('pb')
        assert(pb.load(schema))
        local bytes = pb.encode('game.March', { army = 'north', path = { { x = 1, y = 2 }, { x = -3 } } })
        local m = pb.decode('game.March', bytes)
        assert(m.army == 'north' and #m.path == 2 and m.path[2].x == -3, 'round trip')
    )");
}

TEST_F(ProtoSchemaTest, ABadSchemaNamesFileAndLine) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        int line;  // the line the error names
    };
    const Case cases[] = {
        {"missing semicolon", "bad.proto", "syntax = \"proto3\";\nmessage A {\n  int32 x = 1\n}\n", 4},
        {"unknown type", "bad.proto", "syntax = \"proto3\";\n\nmessage A { Nowhere x = 1; }\n", 3},
        {"missing import", "bad.proto", "syntax = \"proto3\";\nimport \"gone.proto\";\n", 2},
        {"duplicate field number", "sub/dup.proto", "syntax = \"proto3\";\nmessage A {\n int32 x = 1;\n int32 y = 1;\n}\n",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The compile takes in every .proto below the folder, so the bad.proto of an earlier case
        // would add its own errors to the next one.
        fs::remove_all(dir);
        Write(c.file, c.text);
        const std::string error = CompileError();
        EXPECT_THAT(error, HasSubstr((dir / c.file).string() + ":" + std::to_string(c.line) + ":")) << error;
    }
}

TEST_F(ProtoSchemaTest, NoSchemaFolderMeansNoSchema) {
    // Two cases give empty bytes: a folder that does not exist, and one that exists but holds no
    // .proto file.
    EXPECT_TRUE(ProtoSchema::Compile(dir / "absent").bytes.empty());
    Write("notes.txt", "not a schema");
    EXPECT_TRUE(ProtoSchema::Compile(dir).bytes.empty());
}

// The packer puts the example's schema into the Lua package "clientNet", where the shell
// finds it under "Lua/gen/net/protocol.pb".
TEST_F(ProtoSchemaTest, TheExampleGameCarriesItsProtocolInClientNet) {
    const fs::path example = fs::path(ROOK_SOURCE_DIR) / "examples" / "game";
    const PackResult r = ContentPacker(ContentProject::Read(example), "Android").Run();
    // The package is stored wrapped; Strip gives the plain zip that the unzip tool can open.
    const std::string zip = Util::Strip(r.files.at("Lua/clientNet.zip").bytes);
    const fs::path z = dir / "clientNet.zip";
    std::ofstream(z, std::ios::binary) << zip;
    const fs::path out = dir / "protocol.pb";
    ASSERT_EQ(std::system(("unzip -p " + z.string() + " gen/net/protocol.pb > " + out.string()).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing bytes works because the same sources compile in the same sorted order both times.
    EXPECT_EQ(packed, ProtoSchema::Compile(example / "Proto").bytes);
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(packed));
    EXPECT_EQ(set.file(0).package(), "demo");
}

}  // namespace
}  // namespace rook::pack
