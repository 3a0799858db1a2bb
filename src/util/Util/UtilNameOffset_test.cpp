#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/native/Zelua.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) h += {d[c >> 4], d[c & 15]};
    return h;
}

// What the content packer does with a script package.
std::string Wrap(const std::string& in) {
    int32_t len = 0;
    uint8_t* out = native::wrap(reinterpret_cast<const uint8_t*>(in.data()), static_cast<int32_t>(in.size()), &len);
    std::string r(reinterpret_cast<const char*>(out), static_cast<size_t>(len));
    std::free(out);
    return r;
}

TEST(UtilNameOffset, EmptyInputComesBackEmpty) {
    EXPECT_EQ(Util::Strip(""), "");
    EXPECT_EQ(Util::Escape(""), "");
}

TEST(UtilNameOffset, StripUnwrapsPackagesAndPassesPlainBytes) {
    const std::string zip("PK\3\4 a zip archive\0 with a nul", 31);
    EXPECT_EQ(Util::Strip(Wrap(zip)), zip);
    EXPECT_EQ(Util::Strip(zip), zip);
    EXPECT_EQ(Util::Strip("local t = {}"), "local t = {}");
}

TEST(UtilNameOffset, DamagedPackageRaises) {
    const std::string wrapped = Wrap("PK\3\4 package");
    EXPECT_THROW(Util::Strip(wrapped.substr(0, wrapped.size() - 1)), UtilError);
    EXPECT_THROW(Util::Strip(wrapped.substr(0, 6)), UtilError);
}

// Pinned: bundle files on disk were written with these offsets.
TEST(UtilNameOffset, NameBytesOfSampleNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"ui_main.bundle", "a3e33eca833f"},
        {"Bundles/Android/ui/login.ab", "f6aedf99"},
        {"lua/clientnet.zip", "158ecd7b35"},
        {"confs", "155343"},
        {"0123456789abcdef0123456789abcdef", "2ab0b46e2eac68e2aa00cf24272c5348f8ce6e0cb4e2222010a6"},
        {"a", ""},            // hash mod 1 is always 0
        {"", ""},             // nothing to escape
        {".hidden", ""},      // the whole name is an extension
        {"中文.ab", ""},      // non-ASCII stem "??" happens to give 0
    };
    for (const auto& [name, hex] : cases) {
        EXPECT_EQ(Hex(Util::NameBytes(name)), hex) << name;
        EXPECT_EQ(Util::Offset(name), static_cast<int32_t>(std::string(hex).size() / 2)) << name;
    }
}

TEST(UtilNameOffset, OnlyTheStemCounts) {
    const std::string base = Util::NameBytes("login");
    for (const char* name : {"login.ab", "ui/login.bundle", "a/b/c/login", "x.y/login.z"})
        EXPECT_EQ(Util::NameBytes(name), base) << name;
    // Each non-ASCII character stands as "?", as the ASCII encoding writes it; one above
    // U+FFFF as two.
    EXPECT_EQ(Util::NameBytes("é_login.ab"), Util::NameBytes("?_login.ab"));
    EXPECT_EQ(Util::Offset("é_login.ab"), 6);
    EXPECT_EQ(Util::NameBytes("😀_login.ab"), Util::NameBytes("??_login.ab"));
    EXPECT_EQ(Util::Offset("😀_login.ab"), 3);
}

}  // namespace
}  // namespace rook
