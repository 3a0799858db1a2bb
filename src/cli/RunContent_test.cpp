// `rook run` reading the installed content: an app package built here, a document folder with
// downloaded content, an editor project, and broken installations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "util/Util/Util.h"
#include "testing/RookProcess.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using rook::cli::testing::Rook;
using Result = rook::cli::testing::RookResult;

// Builds small installations on disk, runs the command on them for two frames and checks the lines
// in which it reports what it decided. Installed gives a healthy set of files as a map, Put writes
// single files and Package zips a set, so a broken installation is the healthy map with one entry
// erased or replaced. The document folder outlives the single run: what a test puts there counts
// as downloaded content for its next runs. The hosts, stage and package version expected of these
// installations come from this text and from Installed, and must change with them.
const char* kConfig = R"({
  "ChinaQA": {"Gate": "http://qa-gate.example.com:8080", "Hotupdate": "http://qa-cdn.example.com"},
  "WindowsHotupdateUrl": "https://win.example.com"
})";

class RunContent : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-content-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Only named, not created, so a run finds no downloaded content unless the test has put
        // some there.
        doc = dir / "doc";
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Put(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        // Binary mode writes the bytes as given and adds no line break, which matters for the
        // stage text, where a line break counts.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // An app package whose assets/ folder holds `files`.
    std::string Package(const std::map<std::string, std::string>& files) {
        const fs::path staging = dir / "staging";
        // Without this, a file erased from the map would survive from the previous package of the
        // same test, and a broken installation would look complete.
        fs::remove_all(staging);
        for (const auto& [name, bytes] : files) Put(staging / "assets" / name, bytes);
        // Each package of a test takes the same path, so run one before building the next.
        const fs::path apk = dir / "game.apk";
        rook::Util::PackZip(staging.string(), apk.string());
        return apk.string();
    }
    // Makes a new map on each call, so a test can change its copy freely. The line break after the
    // stage belongs to the text: a downloaded stage has to carry it too to count as the same.
    std::map<std::string, std::string> Installed() const {
        return {{"version.txt", "1.2.0\n"}, {"stage", "ChinaQA\n"}, {"configServer.json", kConfig}};
    }
    Result Run(const std::string& app, const std::string& more = "") {
        return Rook("run --fast --frames 2 --app " + app + " --doc " + doc.string() + " " + more);
    }

    fs::path dir, doc;
};

TEST_F(RunContent, ReadsTheAppPackageAndSaysWhatItDecided) {
    Result r = Run(Package(Installed()));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("app package " + (dir / "game.apk").string() + " (zip archive)"));
    EXPECT_THAT(r.output, HasSubstr("ResourceManager ProductPathWithProtocol: jar:file://" + (dir / "game.apk").string() + "!/assets/"));
    // The Chinese text says that there are only internal files, which fits a document folder that
    // does not exist yet.
    EXPECT_THAT(r.output, HasSubstr("只有内部文件, UseDocFiles: false"));
    EXPECT_THAT(r.output, HasSubstr("Content: stage ChinaQA, gate http://qa-gate.example.com:8080, hot-update host "
                                    "http://qa-cdn.example.com, content host http://qa-cdn.example.com"));
    EXPECT_THAT(r.output, HasSubstr("Content: package version 1.2.0, local version 1.2.0, UseDocFiles false"));
    EXPECT_THAT(r.output, HasSubstr("stopped after 2 frames"));
}

TEST_F(RunContent, DownloadedContentCountsWhenNewerOnTheSameStage) {
    const std::string apk = Package(Installed());
    // Version and stage both decide. 1.3.0 is newer than 1.2.0 and is used; an equal 1.2.0 is not
    // newer; 1.3.0 from another stage is ignored, and the local version falls back to the
    // package's 1.2.0.
    struct {
        const char* version;
        const char* stage;
        const char* says;
    } cases[] = {
        {"1.3.0", "ChinaQA\n", "package version 1.2.0, local version 1.3.0, UseDocFiles true"},
        {"1.2.0", "ChinaQA\n", "package version 1.2.0, local version 1.2.0, UseDocFiles false"},
        {"1.3.0", "ChinaProduction\n", "package version 1.2.0, local version 1.2.0, UseDocFiles false"},
    };
    for (const auto& c : cases) {
        // The document folder stays between the cases, so both files are written anew each time.
        Put(doc / "version.txt", c.version);
        Put(doc / "stage", c.stage);
        Result r = Run(apk);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.version << " " << c.stage;
    }
}

TEST_F(RunContent, BrokenInstallationsEndTheRunNamingTheFile) {
    auto without = [&](const std::string& name) {
        auto files = Installed();
        // Erasing a name that is not in the map does nothing; a misspelt case would then run a
        // healthy package and fail at the exit code.
        files.erase(name);
        return files;
    };
    auto replaced = [&](const std::string& name, const std::string& bytes) {
        auto files = Installed();
        files[name] = bytes;
        return files;
    };
    struct {
        std::map<std::string, std::string> files;
        const char* says;
    } cases[] = {
        {without("configServer.json"), "Not exist StreamingAssets path: configServer.json"},
        {replaced("configServer.json", "{ not json"), "configServer.json is not valid JSON"},
        {without("version.txt"), "Not exist StreamingAssets path: version.txt"},
    };
    for (const auto& c : cases) {
        Result r = Run(Package(c.files));
        EXPECT_EQ(r.code, 1) << c.says << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr("the installed content is broken: " + std::string(c.says)));
        EXPECT_THAT(r.output, Not(HasSubstr("stopped after")));
    }
    // Package can only produce a real archive, so this file is written directly. Its name ends
    // like a package while its bytes are plain text.
    Put(dir / "not-a-package.apk", "plain text where a zip archive belongs");
    Result r = Run((dir / "not-a-package.apk").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Android plug-in is missing"));
    EXPECT_THAT(r.output, HasSubstr("not-a-package.apk is not readable as a zip archive"));
}

TEST_F(RunContent, MalformedVersionIsLogged) {
    auto files = Installed();
    files["version.txt"] = "1.two.0";
    Result r = Run(Package(files));
    ASSERT_EQ(r.code, 0) << r.output;
    // Parts are counted from 1: the text splits at its dots into "1", "two" and "0", so "two" is
    // part 2. Unlike a missing version file, which ends the run with code 1, a malformed one is
    // only logged.
    EXPECT_THAT(r.output, HasSubstr("Malformed version text \"1.two.0\": part 2 \"two\" is not a number"));
}

TEST_F(RunContent, DesktopFolderAndUnpackedPackageFolder) {
    // The same files in two layouts: at the top for a desktop folder, below assets/ for an
    // unpacked package.
    for (const auto& [name, bytes] : Installed()) {
        Put(dir / "desktop" / name, bytes);
        Put(dir / "unpacked" / "assets" / name, bytes);
    }
    Result desktop = Run((dir / "desktop").string(), "--platform windows");
    ASSERT_EQ(desktop.code, 0) << desktop.output;
    EXPECT_THAT(desktop.output, HasSubstr("ResourceManager ProductPathWithoutProtocol: " + (dir / "desktop").string() + "/"));
    // On Windows the content host is WindowsHotupdateUrl followed by the stage in lower case, so
    // ChinaQA becomes /chinaqa; the stage's own Hotupdate entry is not used for it.
    EXPECT_THAT(desktop.output, HasSubstr("content host https://win.example.com/chinaqa"));
    Result unpacked = Run((dir / "unpacked").string());
    ASSERT_EQ(unpacked.code, 0) << unpacked.output;
    EXPECT_THAT(unpacked.output, HasSubstr("(unpacked package folder)"));
    EXPECT_THAT(unpacked.output, HasSubstr("Content: package version 1.2.0"));
}

TEST_F(RunContent, EditorReadsTheProjectsProductFolderDirectly) {
    for (const auto& [name, bytes] : Installed()) Put(dir / "project" / "Product" / name, bytes);
    // Much newer than the project's 1.2.0 and on the same stage, so the mode alone decides whether
    // it is used: not in the direct run, but in the simulated one.
    Put(doc / "version.txt", "9.0.0");
    Put(doc / "stage", "ChinaQA\n");  // the stage texts compare exactly
    const std::string project = (dir / "project").string();

    Result direct = Run(project, "--editor");
    ASSERT_EQ(direct.code, 0) << direct.output;
    EXPECT_THAT(direct.output, HasSubstr("platform linux-editor"));
    EXPECT_THAT(direct.output, HasSubstr("ProductPathWithoutProtocol: " + project + "/Product/"));
    EXPECT_THAT(direct.output, HasSubstr("local version 1.2.0, UseDocFiles false (editor, reading the in-app root directly)"));

    // The target is given as plain macos, and with --editor the run reports it as macos-editor.
    Result simulated = Run(project, "--editor --simulate-update --platform macos");
    ASSERT_EQ(simulated.code, 0) << simulated.output;
    EXPECT_THAT(simulated.output, HasSubstr("platform macos-editor"));
    EXPECT_THAT(simulated.output, HasSubstr("local version 9.0.0, UseDocFiles true"));

    // Points one level too deep: the Product folder holds the content but has no Product folder of
    // its own.
    Result noProduct = Run((dir / "project" / "Product").string(), "--editor");
    EXPECT_NE(noProduct.code, 0);
    EXPECT_THAT(noProduct.output, HasSubstr("--editor needs a content project with a Product folder"));
    Result simulateAlone = Run(project, "--simulate-update");
    EXPECT_NE(simulateAlone.code, 0);
    EXPECT_THAT(simulateAlone.output, HasSubstr("--simulate-update requires --editor"));
}

TEST_F(RunContent, ExampleContentRunsAsTheDemoDoes) {
    // Runs the example folder as it stands in the source tree, so its stage and gate come from its
    // own files and not from Installed.
    Result r = Run(std::string(ROOK_SOURCE_DIR) + "/examples/app");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("examples/app (content folder)"));
    EXPECT_THAT(r.output, HasSubstr("Content: stage Develop, gate http://127.0.0.1:18080"));
}

}  // namespace
