#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

TEST(UtilDigest, Md5OfKnownTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(Util::md5(text), digest);
        EXPECT_EQ(Util::MD5ForBytes(text), digest);
    }
}

TEST(UtilDigest, Md5PathRemembersBothWays) {
    const std::string path = "Bundles/Android/ui/login.ab";
    const std::string digest = Util::MD5Path(path);
    EXPECT_EQ(digest, Util::md5(path));
    EXPECT_EQ(Util::MD5Path(path), digest);
    EXPECT_EQ(Util::MD5ToPath(digest), path);
    EXPECT_EQ(Util::MD5ToPath(Util::md5("never seen")), Util::md5("never seen"));
}

class UtilDigestFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-digest-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Files are hashed in blocks; sizes around the block edge must give the whole file's digest.
TEST_F(UtilDigestFile, FileDigestEqualsDigestOfItsBytes) {
    std::mt19937 g(3);
    for (size_t n : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, (size_t{3} << 20) + 7}) {
        std::string bytes(n, '\0');
        for (auto& c : bytes) c = static_cast<char>(g());
        const std::string file = (dir / ("f" + std::to_string(n))).string();
        Util::WriteFile(file, bytes, false);
        EXPECT_EQ(Util::md5file(file), Util::MD5ForBytes(bytes)) << n << " bytes";
    }
}

TEST_F(UtilDigestFile, FailuresAreRewrapped) {
    for (const std::string& file : {(dir / "missing.bin").string(), dir.string()}) {
        try {
            Util::md5file(file);
            ADD_FAILURE() << file << " was hashed";
        } catch (const UtilError& e) {
            const std::string msg = e.what();
            EXPECT_TRUE(msg.starts_with("md5file() fail, error:")) << msg;
            EXPECT_NE(msg.find(file), std::string::npos) << msg;
        }
    }
}

TEST(UtilDigest, ComputeHashIsFnv1aWithItsFinalMix) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    const std::pair<std::string, int32_t> cases[] = {
        {"", -1494218850}, {"a", 649470159}, {"hello", 350638217}, {"ui_main", 116476764}, {all, 187078151},
    };
    for (const auto& [data, hash] : cases) EXPECT_EQ(Util::ComputeHash(data), hash) << data.size() << " bytes";
}

}  // namespace
}  // namespace rook
