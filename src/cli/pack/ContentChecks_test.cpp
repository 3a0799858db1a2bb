// `rook pack` on a copy of the example game with one fault laid in: scripts that do not
// compile stop the build, naming file and line; odd assets and unnamed folders are warnings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/RookProcess.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kExample = fs::path(ROOK_SOURCE_DIR) / "examples" / "game";

// Each test works on its own copy of the example project, so faults never reach the source tree.
// The process id keeps test processes that run at the same time apart; tests within one process
// reuse the folder, which SetUp clears first.
class PackChecks : public ::testing::Test {
public:  // the fault table lays its faults through Write
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-pack-checks-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        project = dir / "project";
        fs::create_directories(dir);
        fs::copy(kExample, project, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates missing folders, and replaces a file that is already there. The stream is a
    // temporary, closed at the end of the statement, so the text is on disk before the pack
    // command starts.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((project / rel).parent_path());
        std::ofstream(project / rel, std::ios::binary) << text;
    }
    // The package lands beside the project, not in it, so it is never part of what is packed, and
    // TearDown removes both.
    cli::testing::RookResult Pack(const std::string& extra = "") {
        return cli::testing::Rook("pack " + project.string() + " " + (dir / "game.apk").string() + " " + extra);
    }
    fs::path dir, project;
};

// The baseline for the fault table: the untouched example gives no warning, so a warning seen
// there comes from the fault laid in.
TEST_F(PackChecks, TheExamplePacksWithoutWarnings) {
    const auto r = Pack();
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, Not(HasSubstr("warning"))) << r.output;
}

// One row of the table: `lay` puts the fault into a fresh project, `fails` tells a problem that
// stops the build from a mere warning, and every string of `said` must appear in the output.
struct Fault {
    const char* name;
    std::function<void(PackChecks&)> lay;
    bool fails;
    std::vector<std::string> said;
};

TEST_F(PackChecks, EachFaultIsNamed) {
    const std::vector<Fault> faults = {
        {"a syntax error in a script",
         [](PackChecks& t) { t.Write("Lua/Demo/Broken.lua", "local a = 1\nlocal b = = 2\n"); },
         true,
         {"Lua/Demo/Broken.lua:2:", "1 script does not compile"}},
        {"two broken scripts, one in a Lua package",
         [](PackChecks& t) {
             t.Write("Lua/Top.lua", "return (");
             t.Write("LuaPackages/clientNet/config/bad.lua", "\n\n\nfunction end");
         },
         true,
         {"Lua/Top.lua:1:", "LuaPackages/clientNet/config/bad.lua:4:", "2 scripts do not compile"}},
        {"a precompiled chunk, which the shell does not load",
         [](PackChecks& t) { t.Write("Lua/Binary.lua", std::string("\x1bLua\x54\x00", 6)); },
         true,
         {"Lua/Binary.lua:", "binary"}},
        {"an asset of an unknown type",
         [](PackChecks& t) { t.Write("Assets/BundleResources/ui/login/notes.docx", "x"); },
         false,
         {"warning: Assets/BundleResources/ui/login/notes.docx is of no known asset type (\".docx\")"}},
        {"an asset without an extension",
         [](PackChecks& t) { t.Write("Assets/BundleResources/textures/README", "x"); },
         false,
         {"textures/README is of no known asset type (no extension)"}},
        {"a folder no pack setting names",
         [](PackChecks& t) {
             t.Write("Assets/BundleResources/effects/fire/a.png", "x");
             // The second file shows that a folder is reported once with its count, in the plural:
             // "its 2 files".
             t.Write("Assets/BundleResources/effects/fire/b.png", "x");
         },
         false,
         {"warning: Assets/BundleResources/effects/fire/ is named by no pack setting in confs/bundle.txt; its 2 files"}},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        // The framework resets the fixture per test, not per row. Without this pair the faults
        // would pile up, and a package left by an earlier row would upset the check that a failed
        // build writes none.
        TearDown();
        SetUp();
        f.lay(*this);
        const auto r = Pack();
        EXPECT_EQ(r.code != 0, f.fails) << r.output;
        // A build that fails must leave no package behind, and one that only warns must still
        // write it.
        EXPECT_EQ(fs::exists(dir / "game.apk"), !f.fails);
        for (const auto& s : f.said) EXPECT_THAT(r.output, HasSubstr(s));
    }
}

TEST_F(PackChecks, ListShowsWhatWentIntoWhichBundle) {
    const auto r = Pack("--list");
    ASSERT_EQ(r.code, 0) << r.output;
    // Scripts by their source names, assets by their entries, the files beside the bundles.
    EXPECT_THAT(r.output, HasSubstr("bundle ldt/demo\n  Lua/Demo/DemoClient.lua\n"));
    // The line breaks are part of the match, so the two entries must directly follow their
    // bundle's heading, in this order.
    EXPECT_THAT(r.output, HasSubstr("bundle confs\n  bundle.txt\n  filetobundle.txt\n"));
    EXPECT_THAT(r.output, HasSubstr("  materials/hero.mat\n"));
    EXPECT_THAT(r.output, HasSubstr("files\n"));
    // The match stops at the bracket, so what the listing prints inside it may change without
    // breaking the test.
    EXPECT_THAT(r.output, HasSubstr("  Lua/clientNet.zip ("));
    EXPECT_THAT(r.output, HasSubstr("  version.txt ("));
}

}  // namespace
}  // namespace rook::pack
