// `rook check` on copies of the example game: clean is 0; faults are all listed at once, with
// exit 1, and nothing is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/RookProcess.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CheckCommand : public ::testing::Test {
public:  // the case table writes its faults through Write
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-check-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        project = dir / "project";
        fs::copy(fs::path(ROOK_SOURCE_DIR) / "examples" / "game", project, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((project / rel).parent_path());
        std::ofstream(project / rel, std::ios::binary | std::ios::trunc) << text;
    }
    fs::path dir, project;
};

TEST_F(CheckCommand, ListsEveryProblemOrSaysTheProjectIsReady) {
    struct Case {
        const char* name;
        std::function<void(CheckCommand&)> lay;
        int code;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"the example as it is", [](CheckCommand&) {}, 0, {"is ready to pack (0 warnings)"}},
        {"faults in scripts, settings and schemas, all at once",
         [](CheckCommand& t) {
             t.Write("Lua/A.lua", "x = = 1");
             t.Write("Lua/Demo/B.lua", "\nif then");
             t.Write("appSettings.json", "{");
             t.Write("Proto/broken.proto", "syntax = \"proto3\";\nmessage {");
         },
         1,
         {"problem: Lua/A.lua:1:", "problem: Lua/Demo/B.lua:2:", "problem: ", "appSettings.json", "broken.proto:2:",
          "has 4 problems"}},
        {"a warning only", [](CheckCommand& t) { t.Write("Assets/BundleResources/stray/x.png", "x"); }, 0,
         {"warning: Assets/BundleResources/stray/ is named by no pack setting", "is ready to pack (1 warnings)"}},
        {"a project without its versions", [](CheckCommand& t) { fs::remove(t.project / "version.txt"); }, 1,
         {"problem: the content project has no", "has 1 problem\n"}},
        {"an asset description that is no JSON, found by the build in memory",
         [](CheckCommand& t) { t.Write("Assets/BundleResources/materials/hero.mat", "{"); }, 1,
         {"problem: materials/hero.mat is not JSON"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.lay(*this);
        const auto r = testing::Rook("check " + project.string());
        EXPECT_EQ(r.code, c.code) << r.output;
        for (const auto& s : c.said) EXPECT_THAT(r.output, HasSubstr(s));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "check wrote a file";
    }
}

}  // namespace
}  // namespace rook::cli
