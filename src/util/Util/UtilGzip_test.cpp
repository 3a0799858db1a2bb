#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "util/Gunzip.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(g());
    return s;
}

TEST(UtilGzip, RoundTripsAnyText) {
    const std::string texts[] = {
        "",
        "a",
        "版本列表 version_list\n",
        std::string(200000, 'x'),         // many output chunks from one input chunk
        RandomBytes(300000, 1),           // incompressible: more output than a chunk per chunk
        std::string("nul\0inside", 10),
    };
    for (const auto& s : texts) {
        const std::string z = Util::Zip(s);
        ASSERT_GE(z.size(), 18u) << "gzip header and trailer";
        EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x1F);
        EXPECT_EQ(static_cast<unsigned char>(z[1]), 0x8B);
        EXPECT_EQ(Util::UnzipBytes(z), s);
    }
    EXPECT_EQ(Util::Unzip(Util::Zip("版本")), "版本");
}

TEST(UtilGzip, UnzipDecodesInvalidUtf8AsReplacement) {
    EXPECT_EQ(Util::Unzip(Util::Zip("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Util::UnzipBytes(Util::Zip("a\xFF" "b")), "a\xFF" "b");
}

TEST(UtilGzip, ConcatenatedMembersDecodeAsOneStream) {
    EXPECT_EQ(Util::UnzipBytes(Util::Zip("first,") + Util::Zip("second")), "first,second");
}

TEST(UtilGzip, RejectsWhatIsNotGzip) {
    const std::string good = Util::Zip("some text that compresses, some text that compresses");
    std::string badCrc = good;
    badCrc[badCrc.size() - 6] ^= 0x40;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"random bytes", RandomBytes(1000, 7)},
        {"zlib, not gzip", std::string("\x78\x9c\x4b\x04\x00\x00\x62\x00\x62", 9)},
        {"bad crc", badCrc},
        {"trailing garbage", good + "garbage"},
    };
    for (const auto& [what, bytes] : cases) {
        try {
            Util::UnzipBytes(bytes);
            ADD_FAILURE() << what << " was accepted";
        } catch (const GzipError& e) {
            EXPECT_NE(std::string(e.what()).find("not valid gzip"), std::string::npos) << e.what();
        }
    }
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_THROW(Util::UnzipBytes(good.substr(0, cut)), GzipError) << "cut at " << cut;
}

// Sizes around the inflater's chunk of 64 KiB, and members that end on a chunk boundary.
TEST(UtilGzip, GunzipReturnsExactlyTheStreamAtAnySize) {
    for (size_t n : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{131072}, size_t{300001}}) {
        const std::string s = RandomBytes(n, static_cast<unsigned>(n));
        EXPECT_EQ(Gunzip(Util::Zip(s), n), s) << n;
        EXPECT_EQ(Gunzip(Util::Zip(s) + Util::Zip(s), 2 * n), s + s) << n;
    }
}

TEST(UtilGzip, GunzipRefusesOutputBeyondItsLimit) {
    const std::string text(100000, 'x');
    const std::string z = Util::Zip(text);
    struct Case {
        std::string bytes;
        uint64_t limit;
        bool refused;
    };
    const Case cases[] = {
        {z, 100000, false},
        {z, 99999, true},
        {z, 0, true},
        {Util::Zip(""), 0, false},
        // Each member alone is under the limit; together they are over it.
        {z + z, 150000, true},
    };
    for (const Case& c : cases) {
        if (c.refused) {
            try {
                Gunzip(c.bytes, c.limit);
                ADD_FAILURE() << "limit " << c.limit << " not enforced";
            } catch (const GzipLimitError& e) {
                EXPECT_NE(std::string(e.what()).find(std::to_string(c.limit) + " bytes"), std::string::npos) << e.what();
            }
        } else {
            EXPECT_EQ(Gunzip(c.bytes, c.limit).size(), c.bytes == z ? text.size() : 0u);
        }
    }
}

// A megabyte of gzip that inflates to a gibibyte of zeros: 128 members of 8 MiB each.
TEST(UtilGzip, ADecompressionBombIsRefused) {
    const std::string member = Util::Zip(std::string(8u << 20, '\0'));
    std::string bomb;
    for (int i = 0; i < 128; ++i) bomb += member;
    ASSERT_LT(bomb.size(), 2u << 20);
    EXPECT_THROW(Gunzip(bomb, 64u << 20), GzipLimitError);
    // The toolbox's own gunzip, which scripts call, has its cap too.
    EXPECT_THROW(Util::UnzipBytes(bomb), GzipLimitError);
}

// Files written compressed are plain gzip files that the standard tool reads, and back.
TEST(UtilGzip, InteroperatesWithTheGzipTool) {
    if (std::system("gzip --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip tool";
    const fs::path dir = fs::temp_directory_path() / ("rook-gzip-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string text = "line one\n第二行\n" + std::string(5000, 'z');
    Util::WriteTextFile((dir / "ours.gz").string(), text, true);
    ASSERT_EQ(std::system(("gzip -dc '" + (dir / "ours.gz").string() + "' > '" + (dir / "ours.txt").string() + "'").c_str()), 0);
    EXPECT_EQ(Util::GetFileText((dir / "ours.txt").string()), text);

    { std::ofstream((dir / "theirs.txt").string(), std::ios::binary) << text; }
    ASSERT_EQ(std::system(("gzip -9 '" + (dir / "theirs.txt").string() + "'").c_str()), 0);
    std::ifstream in((dir / "theirs.txt.gz").string(), std::ios::binary);
    std::stringstream gz;
    gz << in.rdbuf();
    EXPECT_EQ(Util::Unzip(gz.str()), text);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rook
