/*
 * Tests the two halves separately: folder names are derived from list text alone, while flushing
 * runs on a real temporary folder tree.
 */
#include "update/FolderFlush.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rook {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

TEST(FolderFlushListed, EveryFolderUpToTheRootOnceAndNoEscapingName) {
    // Completes a name into a valid three-field line, so each case differs only in names and line
    // ends.
    const std::string md5 = "=0123456789abcdef0123456789abcdef=4";
    const struct {
        const char* why;
        std::string list;
        Folders folders;
    } cases[] = {
        {"a file in the root", "a.ab" + md5 + "\n", {""}},
        {"nested, with the folders above", "Bundles/Android/ui/a.ab" + md5 + "\n",
         {"", "Bundles", "Bundles/Android", "Bundles/Android/ui"}},
        {"shared folders once, CRLF and blank lines",
         "Lua/x.zip" + md5 + "\r\n\r\nLua/y.zip" + md5 + "\r\nLua/deep/z.zip" + md5,
         {"", "Lua", "Lua/deep"}},
        {"names that leave the root or carry no fields",
         "../outside.ab" + md5 + "\n/etc/passwd" + md5 + "\nui/../../x.ab" + md5 + "\nno fields\n=" + md5 +
             "\nok/b.ab" + md5,
         {"", "ok"}},
        {"an empty list", "", {}},
    };
    // The comparison is exact and ordered: the folders come out sorted, the root "" first and a
    // parent before its children.
    for (const auto& c : cases) EXPECT_EQ(FolderFlush::ListedFolders(c.list), c.folders) << c.why;
}

TEST(FolderFlushFlush, SkipsMissingFoldersAndNamesTheOnesThatFail) {
    // The process id keeps test runs at the same time apart, and the removal clears what an
    // earlier process with that id may have left.
    const fs::path root = fs::temp_directory_path() / ("rook-folderflush-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a" / "b");
    std::ofstream(root / "a" / "file") << "not a folder";

    // "a/file" exists but is no folder, so it must be reported, unlike the two missing paths,
    // which are skipped even where the parent is missing too.
    const auto problems = FolderFlush::Flush(root.string(), {"", "a", "a/b", "missing", "missing/deeper", "a/file"});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], ::testing::HasSubstr((root / "a" / "file").string()));
    EXPECT_THAT(problems[0], ::testing::HasSubstr("Not a directory"));
    EXPECT_TRUE(FolderFlush::Flush(root.string() + "/", {"", "a/b"}).empty()) << "a root given with its slash";
    fs::remove_all(root);
}

}  // namespace
}  // namespace rook
