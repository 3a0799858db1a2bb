#include "lua/bind/modules/PbIo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lua/bind/modules/BuiltinModules.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PbIoTest : public LuaEnvTest {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rook-pbio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        RegisterBuiltinModules(env);
        env.DoString("pbio = require 'pb.io'");
        env.SetGlobal("dir", dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

TEST_F(PbIoTest, DumpThenReadKeepsEveryByte) {
    env.DoString(R"(
        local all = {}
        for i = 0, 255 do all[#all + 1] = string.char(i) end
        all = table.concat(all)
        local b = require('pb.buffer').new():pack('v', 300)
        assert(pbio.dump(dir .. '/x.bin', all, 7, b) == true)
        local back = assert(pbio.read(dir .. '/x.bin'))
        assert(back == all .. '7' .. '\172\2', #back)
        -- dump replaces what was there
        assert(pbio.dump(dir .. '/x.bin', 'short'))
        assert(pbio.read(dir .. '/x.bin') == 'short')
    )");
}

TEST_F(PbIoTest, FailuresAnswerNilAndAMessage) {
    env.DoString(R"(
        local v, err = pbio.read(dir .. '/missing.bin')
        assert(v == nil and err:find('missing.bin: No such file', 1, true), err)
        v, err = pbio.dump(dir .. '/no/such/folder/x.bin', 'a')
        assert(v == nil and err:find('x.bin: No such file', 1, true), err)
        v, err = pbio.read(dir)
        assert(v == nil and err:find(dir, 1, true), err)
    )");
}

TEST_F(PbIoTest, ABadValueLeavesTheFileAlone) {
    { std::ofstream(dir / "keep.bin") << "before"; }
    EXPECT_THAT(ErrorOf("pbio.dump(dir .. '/keep.bin', 'a', {})"),
                HasSubstr("bad argument #3 to 'io.dump' (string expected, got table)"));
    EXPECT_EQ(Contents(dir / "keep.bin"), "before");
    // "keep.bin\0x" is not "keep.bin"
    EXPECT_THAT(ErrorOf("pbio.dump(dir .. '/keep.bin\\0x', 'a')"), HasSubstr("file name contains a zero byte"));
    EXPECT_THAT(ErrorOf("pbio.read(dir .. '/keep.bin\\0x')"), HasSubstr("file name contains a zero byte"));
    EXPECT_EQ(Contents(dir / "keep.bin"), "before");
}

TEST_F(PbIoTest, WriteGoesToStdout) {
    ::testing::internal::CaptureStdout();
    const bool ok = Eval("return pbio.write('a\\0b', 1)").As<bool>();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, std::string("a\0b1", 4));
}

}  // namespace
}  // namespace rook::lua
