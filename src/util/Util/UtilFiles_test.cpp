#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/KTool.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

class UtilFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    std::string P(const std::string& rel) const { return (dir / rel).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(UtilFiles, WriteFileMakesFoldersAndReplaces) {
    const std::string file = P("a/b/c.bin");
    Util::WriteFile(file, "a longer first content", false);
    Util::WriteFile(file, std::string("x\0y", 3), false);
    EXPECT_EQ(Read(file), std::string("x\0y", 3));
    Util::WriteFile(file, "packed", true);
    EXPECT_EQ(Util::UnzipBytes(Read(file)), "packed");
    Util::WriteTextFile(P("t/v.txt"), "版本 1.2.3", false);
    EXPECT_EQ(Read(P("t/v.txt")), "版本 1.2.3");
    Util::WriteTextFile(P("t/v.gz"), "版本", true);
    EXPECT_EQ(Util::Unzip(Read(P("t/v.gz"))), "版本");
}

TEST_F(UtilFiles, WritingWhereAFolderStandsRaisesNamingIt) {
    fs::create_directories(P("taken"));
    try {
        Util::WriteFile(P("taken"), "x", false);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(P("taken")), std::string::npos) << e.what();
    }
    Util::WriteFile(P("plain"), "x", false);
    EXPECT_THROW(Util::WriteFile(P("plain/under/file"), "x", false), FileError) << "a file in the folder's way";
}

TEST_F(UtilFiles, EnsureHaveDirMakesOnlyTheFolderPart) {
    Util::EnsureHaveDir(P("x/y/file.txt"));
    EXPECT_TRUE(fs::is_directory(P("x/y")));
    EXPECT_FALSE(fs::exists(P("x/y/file.txt")));
    Util::EnsureHaveDir(P("z/w/"));
    EXPECT_TRUE(fs::is_directory(P("z/w")));
    Util::EnsureHaveDir("file-in-working-folder.txt");  // no folder part: nothing to do
}

TEST_F(UtilFiles, DeletesOnlyWhatExistsOfItsKind) {
    Util::WriteFile(P("d/f.txt"), "1", false);
    Util::DeleteFile(P("d"));  // a folder is not a file
    Util::DeleteDir(P("d/f.txt"));  // nor the other way round
    EXPECT_TRUE(fs::exists(P("d/f.txt")));
    Util::DeleteFile(P("d/f.txt"));
    EXPECT_FALSE(fs::exists(P("d/f.txt")));
    Util::DeleteFile(P("d/f.txt"));
    Util::WriteFile(P("d/e/g.txt"), "1", false);
    Util::DeleteDir(P("d"));
    EXPECT_FALSE(fs::exists(P("d")));
    Util::DeleteDir(P("d"));
}

TEST_F(UtilFiles, DirectoryCopyCopiesTheTreeExceptIgnoredFiles) {
    Util::WriteFile(P("src/a.lua"), "new a", false);
    Util::WriteFile(P("src/a.lua.meta"), "meta", false);
    Util::WriteFile(P("src/sub/b.lua"), "b", false);
    Util::WriteFile(P("src/sub/b.tmp"), "tmp", false);
    Util::WriteFile(P("src/skip.meta.d/c.lua"), "folders are not filtered", false);
    Util::WriteFile(P("dst/a.lua"), "old a", false);
    Util::WriteFile(P("dst/keep.txt"), "kept", false);

    Util::DirectoryCopy(P("src"), P("dst"), {".meta", ".tmp"});

    EXPECT_EQ(Read(P("dst/a.lua")), "new a");
    EXPECT_EQ(Read(P("dst/sub/b.lua")), "b");
    EXPECT_EQ(Read(P("dst/skip.meta.d/c.lua")), "folders are not filtered");
    EXPECT_EQ(Read(P("dst/keep.txt")), "kept");
    EXPECT_FALSE(fs::exists(P("dst/a.lua.meta")));
    EXPECT_FALSE(fs::exists(P("dst/sub/b.tmp")));

    Util::DirectoryCopy(P("src"), P("all"));
    EXPECT_TRUE(fs::exists(P("all/a.lua.meta")));
}

TEST_F(UtilFiles, DirectoryCopyIntoItselfStops) {
    Util::WriteFile(P("tree/a.txt"), "a", false);
    Util::DirectoryCopy(P("tree"), P("tree/copy"));
    EXPECT_EQ(Read(P("tree/copy/a.txt")), "a");
    EXPECT_FALSE(fs::exists(P("tree/copy/copy")));
}

TEST_F(UtilFiles, DirectoryCopyOfMissingSourceRaises) {
    try {
        Util::DirectoryCopy(P("none"), P("dst"));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Source directory does not exist or could not be found: " + P("none"));
    }
    EXPECT_FALSE(fs::exists(P("dst")));
}

TEST(UtilFilesIgnore, IsIgnoreFile) {
    const std::pair<const char*, bool> cases[] = {
        {"Lua/main.lua", false},
        {"ui/atlas.png", false},
        {".gitignore", true},
        {"./x.lua", true},
        {"Assets/x.png.meta", true},
        {"proj/.idea/ws.xml", true},
        {"proj/.vscode/settings.json", true},
        {"tools/pack.rb", true},
        {"proj/app.iml", true},
        {"ui/.DS_Store", true},
        {"ui/.hidden/x.lua", false},  // only the file itself counts as hidden
        {"", false},
    };
    for (const auto& [path, ignored] : cases) EXPECT_EQ(Util::IsIgnoreFile(path), ignored) << path;
}

TEST_F(UtilFiles, SizesAndTexts) {
    Util::WriteFile(P("t.txt"), "\xEF\xBB\xBFtext \xFF", false);
    EXPECT_EQ(Util::fileSize(P("t.txt")), 9);
    EXPECT_EQ(Util::GetFileText(P("t.txt")), "text \xEF\xBF\xBD");
    for (const std::string& bad : {P("missing.txt"), dir.string()}) {
        EXPECT_THROW(Util::GetFileText(bad), FileError) << bad;
    }
    EXPECT_THROW(Util::fileSize(P("missing.txt")), FileError);
    EXPECT_THROW(Util::fileSize(dir.string()), FileError);
}

TEST(UtilFilesStreams, CopyToCopiesEverything) {
    std::string data;
    for (int i = 0; i < 10000; ++i) data += static_cast<char>(i * 7);
    std::istringstream in(data);
    std::ostringstream out;
    Util::CopyTo(in, out);
    EXPECT_EQ(out.str(), data);

    std::istringstream again("abc");
    std::ofstream closed;  // never opened: writes fail
    EXPECT_THROW(Util::CopyTo(again, closed), FileError);
}

TEST_F(UtilFiles, WriteAccess) {
    EXPECT_TRUE(KTool::HasWriteAccessToFolder(dir.string()));
    EXPECT_TRUE(fs::is_empty(dir)) << "the probe file is gone";
    EXPECT_FALSE(KTool::HasWriteAccessToFolder(P("missing")));
    Util::WriteFile(P("file"), "x", false);
    EXPECT_FALSE(KTool::HasWriteAccessToFolder(P("file")));
    if (::geteuid() != 0) {  // permissions do not stop root
        fs::create_directories(P("ro"));
        fs::permissions(P("ro"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(KTool::HasWriteAccessToFolder(P("ro")));
        fs::permissions(P("ro"), fs::perms::owner_all);
    }
}

}  // namespace
}  // namespace rook
