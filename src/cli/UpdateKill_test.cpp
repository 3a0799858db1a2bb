// A hot update survives being killed: from a fresh document root, a real `rook run` is killed
// (SIGKILL) at one moment of an update from a real gate and content host (`rook serve`), and
// the next run completes the update: every file matches the target list and "version.txt"
// holds the target. One pass per kill point.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/demo/ChildProcess.h"
#include "cli/demo/LoopbackPort.h"
#include "cli/demo/ProjectCopy.h"
#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"
#include "testing/NginxTestServer.h"
#include "util/Util/Util.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Entry {
    std::string name, md5;
};

std::vector<Entry> ParseList(const std::string& gz) {
    std::vector<Entry> entries;
    std::istringstream in(Util::Unzip(gz));
    for (std::string line; std::getline(in, line);) {
        const auto a = line.find('='), b = line.rfind('=');
        if (a == std::string::npos || a == b) continue;
        entries.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1)});
    }
    return entries;
}

class UpdateKill : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("rook-kill-test-" + std::to_string(::getpid()));
        fs::remove_all(work);
        gatePort = FreeLoopbackPort();
        contentPort = FreeLoopbackPort();
        Build();
        WriteText(work / "policy.json", R"({"default": {"updateType": 0, "target": "${version}", "isWhiteDevice": false},
            "rules": [{"match": {"version": "1.0.0"}, "answer": {"updateType": 3, "target": "1.0.1"}}]})");
        serve = std::make_unique<ChildProcess>(
            std::vector<std::string>{std::string(ROOK_BINARY_DIR) + "/rook", "serve", "--gate", std::to_string(gatePort),
                                     "--policy", (work / "policy.json").string(), "--content",
                                     (work / "content").string(), "--content-port", std::to_string(contentPort)},
            ChildProcess::Options{});
        ASSERT_TRUE(serve->WaitForLine([](const std::string& l) { return l.find("rook serve: ready") == 0; }, 20s));
    }

    void TearDown() override {
        serve.reset();
        fs::remove_all(work);
    }

    // 1.0.0 in the package; 1.0.1 changes a script and adds a dozen bundles of 256 KiB; both
    // name the gate and `contentPort`.
    void Build() {
        fs::remove_all(work / "projects");
        const fs::path from = Project("1.0.0");
        const auto package = Pack(from);
        pack::PackOutput::WritePackage(package, (work / "game.apk").string());
        // The package's own list tells which files the document root need not hold.
        WriteText(work / "projects/list-1.0.0", package.files.at("Bundles/Android/version_list").bytes);
        const fs::path to = Project("1.0.1");
        std::mt19937 random(7);
        for (int i = 0; i < 12; ++i) {
            std::string blob(256 * 1024, '\0');
            for (auto& c : blob) c = static_cast<char>(random());
            WriteText(to / ("Assets/BundleResources/blobs/b" + std::to_string(i) + "/blob.bytes"), blob);
        }
        WriteText(to / "Lua/Demo/Options.lua", "return { content = \"1.0.1\" }\n");
        pack::PackOutput::WriteFolder(Pack(to), work / "content" / "1.0.1");
    }

    // Runs the shell until it enters the game on 1.0.1; false when it does not.
    ::testing::AssertionResult RunIntoTheNewContent() {
        auto shell = Shell();
        const auto entered = shell->WaitForLine(
            [](const std::string& line) { return line.find("demo: content 1.0.1") != std::string::npos; }, 90s);
        shell->Stop(SIGTERM, 10s);
        if (entered) return ::testing::AssertionSuccess();
        // The run's last lines say where it stopped.
        auto failure = ::testing::AssertionFailure() << "the run's last lines:\n";
        const auto& lines = shell->output();
        for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) failure << lines[i] << "\n";
        return failure;
    }

    fs::path Project(const std::string& version) {
        return CopyProject(fs::path(ROOK_SOURCE_DIR) / "examples/game", work / "projects" / version, version,
                           {gatePort, contentPort});
    }

    static pack::PackResult Pack(const fs::path& project) {
        const auto read = pack::ContentProject::Read(project.string());
        pack::ContentPacker packer(read, "Android", "");
        return packer.Run();
    }

    std::unique_ptr<ChildProcess> Shell() {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{std::string(ROOK_BINARY_DIR) + "/rook", "run", "--fast", "--app",
                                     (work / "game.apk").string(), "--doc", (work / "doc").string(), "--seconds", "120"},
            ChildProcess::Options{});
    }

    // Files of the target list that the document root lacks or holds with another digest
    // (those the package already holds alike need not be there).
    std::vector<std::string> Mismatches() {
        const auto target = ParseList(ReadText(work / "content/1.0.1/Bundles/Android/version_list"));
        std::vector<std::string> wrong;
        std::map<std::string, std::string> inApp;
        for (const auto& e : ParseList(ReadText(work / "projects/list-1.0.0"))) inApp[e.name] = e.md5;
        for (const auto& e : target) {
            const fs::path file = work / "doc" / e.name;
            std::error_code ec;
            if (fs::exists(file, ec)) {
                if (Util::md5file(file.string()) != e.md5) wrong.push_back(e.name + " (wrong digest)");
            } else if (inApp[e.name] != e.md5) {
                wrong.push_back(e.name + " (missing)");
            }
        }
        return wrong;
    }

    fs::path work;
    int gatePort = 0, contentPort = 0;
    std::unique_ptr<ChildProcess> serve;
};

TEST_F(UpdateKill, EveryKilledRunLeavesARootTheNextRunCompletes) {
    // Kill points: the n-th file started, the n-th file fetched, and the recording steps.
    std::vector<std::pair<std::string, int>> points;
    for (int n : {1, 3, 6, 9, 12}) points.push_back({"downloadFile: ", n});
    for (int n : {2, 7, 13}) points.push_back({"download Task downloadFile: ", n});
    points.push_back({"保存版本信息", 1});
    points.push_back({"FinishHotUpdate", 1});

    for (const auto& [text, n] : points) {
        SCOPED_TRACE("killed at \"" + text + "\" #" + std::to_string(n));
        fs::remove_all(work / "doc");
        auto shell = Shell();
        int seen = 0;
        const auto hit = shell->WaitForLine(
            [&, text = text, n = n](const std::string& line) {
                return line.find(text) != std::string::npos && ++seen == n;
            },
            60s);
        shell->Stop(SIGKILL, 10s);
        ASSERT_TRUE(hit) << "the run ended before the kill point";
        // A killed update never records the target before its files are in place.
        if (ReadText(work / "doc/version.txt") == "1.0.1") {
            EXPECT_THAT(Mismatches(), ::testing::IsEmpty());
        }

        // The next run completes the update and enters the game on the new content.
        ASSERT_TRUE(RunIntoTheNewContent()) << "the next run did not enter the game on 1.0.1";
        EXPECT_EQ(ReadText(work / "doc/version.txt"), "1.0.1");
        EXPECT_THAT(Mismatches(), ::testing::IsEmpty());
    }
}

// The same update served by nginx, as production content is.
TEST_F(UpdateKill, TheUpdateCompletesFromNginx) {
    serve::testing::NginxTestServer nginx(work / "content");
    if (!nginx.started()) GTEST_SKIP() << "nginx is not installed or does not start";
    contentPort = nginx.port();
    Build();
    ASSERT_TRUE(RunIntoTheNewContent());
    EXPECT_EQ(ReadText(work / "doc/version.txt"), "1.0.1");
    EXPECT_THAT(Mismatches(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace rook::cli
