// Lua packages: wrapped zip archives whose protocol entry becomes ResMgr::pbFile.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/native/Zelua.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

class LuaPackage : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        UseRoot(testing::RootKind::WindowsFolder);
        KResourceModule::Instance(false);
        ResMgr::pbFile.reset();
    }
    // A zip of `files` (path -> bytes), wrapped as the content build writes packages.
    std::string Package(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                        bool wrapped = true) {
        const auto dir = root / ("pkg-" + name);
        for (const auto& [path, bytes] : files) Put(dir / path, bytes);
        const auto zip = root / (name + ".zip");
        Util::PackZip(dir.string(), zip.string());
        std::string bytes = Read(zip);
        if (wrapped) {
            int32_t n = 0;
            uint8_t* out = native::wrap(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &n);
            EXPECT_GT(n, 0);
            bytes.assign(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
            std::free(out);
        }
        return bytes;
    }
};

TEST_F(LuaPackage, KeepsOnlyTheProtocolEntryAndALaterPackageReplacesIt) {
    Doc("Lua/a.zip", Package("a", {{"gen/net/protocol.pb", "first"}, {"gen/net/other.pb", "x"}, {"init.lua", "y"}}));
    Doc("Lua/b.zip", Package("b", {{"gen/net/protocol.pb", "second"}}));
    ResMgr::doPreloadLua("Lua/", "a.zip");
    ASSERT_TRUE(ResMgr::GetPbFile());
    EXPECT_EQ(*ResMgr::GetPbFile(), "first");
    ResMgr::doPreloadLua("Lua/", "b.zip");
    EXPECT_EQ(*ResMgr::GetPbFile(), "second");
}

TEST_F(LuaPackage, ThePrefixDecidesWhichEntryIsTheProtocol) {
    Doc("Lua/a.zip", Package("a", {{"gen/net/protocol.pb", "first"}}));
    ResMgr::doPreloadLua("", "a.zip");
    EXPECT_FALSE(ResMgr::GetPbFile());
}

TEST_F(LuaPackage, AnUnwrappedZipIsReadAsIs) {
    Doc("Lua/plain.zip", Package("plain", {{"gen/net/protocol.pb", "plain"}}, false));
    ResMgr::doPreloadLua("Lua/", "plain.zip");
    ASSERT_TRUE(ResMgr::GetPbFile());
    EXPECT_EQ(*ResMgr::GetPbFile(), "plain");
}

TEST_F(LuaPackage, BadPackagesRaiseNamingTheFile) {
    std::string damaged = Package("d", {{"gen/net/protocol.pb", "x"}});
    damaged[damaged.size() / 2] ^= 0x55;
    Doc("Lua/notzip.zip", "just some text");
    Doc("Lua/damaged.zip", damaged);
    for (const char* name : {"notzip.zip", "damaged.zip"}) {
        try {
            ResMgr::doPreloadLua("Lua/", name);
            ADD_FAILURE() << name << " must fail";
        } catch (const UtilError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(ResMgr::GetPbFile());
}

TEST_F(LuaPackage, AMissingPackageReadsNothing) {
    ResMgr::doPreloadLua("Lua/", "none.zip");
    EXPECT_FALSE(ResMgr::GetPbFile());
}

TEST_F(LuaPackage, UpdateNetWritesTheDecodedPackageToTheDocumentRoot) {
    ResMgr::Instance().UpdateNet("aGVsbG8=");
    EXPECT_EQ(Read(doc / "Lua" / "clientNet.zip"), "hello");
    ResMgr::Instance().UpdateNet("d29ybGQ=");
    EXPECT_EQ(Read(doc / "Lua" / "clientNet.zip"), "world");
    EXPECT_THROW(ResMgr::Instance().UpdateNet("not base64!"), UtilError);
}

}  // namespace
}  // namespace rook
