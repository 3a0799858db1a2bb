#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>

#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string content;
    int32_t method = 0;
};

// The archive as libzip reads it: entry name -> content and compression method.
std::map<std::string, ZipEntry> ReadZip(const fs::path& file) {
    std::map<std::string, ZipEntry> entries;
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) {
        ADD_FAILURE() << "libzip cannot open " << file << ": error " << err;
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(f, data.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        entries[st.name] = {data, st.comp_method};
    }
    zip_close(za);
    return entries;
}

class UtilArchive : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("rook-archive-" + std::to_string(::getpid()));
        fs::remove_all(root);
        src = root / "src";
    }
    void TearDown() override { fs::remove_all(root); }
    void Put(const std::string& rel, const std::string& content) { Util::WriteTextFile((src / rel).string(), content, false); }
    std::vector<std::string> Names(const std::map<std::string, ZipEntry>& m) {
        std::vector<std::string> v;
        for (const auto& [k, e] : m) v.push_back(k);
        return v;
    }
    fs::path root, src;
};

TEST_F(UtilArchive, PackZipHoldsKeptFilesUnderRelativeNames) {
    Put("main.lua", "print(1)");
    Put("ui/login/window.lua", "return {}");
    Put("ui/.hidden", "h");
    Put(".git/config", "c");
    Put("ui/window.lua.meta", "m");
    Put(".idea/workspace.xml", "i");
    Put("tools/build.rb", "r");
    const fs::path target = root / "out" / "pack.zip";
    fs::create_directories(target.parent_path());
    Util::WriteTextFile(target.string(), "an older archive", false);

    Util::PackZip(src.string(), target.string());

    const auto entries = ReadZip(target);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"main.lua", "ui/login/window.lua"}));
    EXPECT_EQ(entries.at("ui/login/window.lua").content, "return {}");
}

TEST_F(UtilArchive, ZipFolderSkipsReleaseArchivesAndItself) {
    Put("a.txt", std::string(10000, 'a'));
    Put("sub/b.txt", "b");
    Put("sub/release.zip", "old release");
    Put("develop.zip.part", "old develop");
    const fs::path target = src / "bundle.zip";  // written into the folder it packs

    Util::ZipFolder(src.string(), target.string());
    Util::ZipFolder(src.string(), target.string());  // a second run must not pack the first

    const auto entries = ReadZip(target);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
    EXPECT_EQ(entries.at("a.txt").method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries.at("a.txt").content, std::string(10000, 'a'));
}

TEST_F(UtilArchive, EmptyFolderGivesAnEmptyArchive) {
    fs::create_directories(src);
    const fs::path target = root / "empty.zip";
    Util::PackZip(src.string(), target.string());
    ASSERT_TRUE(fs::exists(target));
    EXPECT_TRUE(ReadZip(target).empty());
}

TEST_F(UtilArchive, MissingSourceRaisesNamingIt) {
    for (auto op : {&Util::PackZip, &Util::ZipFolder}) {
        try {
            op((root / "nowhere").string(), (root / "x.zip").string());
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace rook
