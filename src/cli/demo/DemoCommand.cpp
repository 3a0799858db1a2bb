// `rook demo`: the whole road on one machine. It packs the example game at 1.0.0 into an app
// package and a changed 1.0.1 (a changed script, a changed and a new bundle) into a content
// folder, starts the gate, the content host and the game server (`rook serve`), runs the shell
// on the package, which finds the hot update, downloads it, restarts into 1.0.1 and plays the
// demo exchange with the game server. Once the game runs, the demo publishes 1.0.2 (packed
// beforehand; the gate's policy names it from then on) and the running client, asking the gate
// again, logs that it is available. Then it prints what happened. The document folder stays,
// so a second run takes the no-update road.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/demo/ChildProcess.h"
#include "cli/demo/LoopbackPort.h"
#include "cli/demo/ProjectCopy.h"
#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"
#include "resources/VersionText.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFrom = "1.0.0";
constexpr const char* kTo = "1.0.1";
// Published while the shell runs 1.0.1: the running client asks the gate again and hears of it.
constexpr const char* kNext = "1.0.2";
// How long the running client keeps asking for it, in seconds.
constexpr int kWatchSeconds = 15;
// Game seconds into the run when the hot-update screen is up; the game's window is taken as the
// run ends.
constexpr double kHotUpdatePictureAt = 1.0;
constexpr const char* kHotUpdatePicture = "hotupdate.png";
constexpr const char* kGamePicture = "game.png";

struct DemoSettings {
    std::string work = "rook-demo";
    std::string project;
    double seconds = 120;
    std::string audioOut;
    std::string pictures;
    double hotUpdateAt = kHotUpdatePictureAt;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The ports of this work folder: picked on its first run and kept, because the content that
// a run installs names them (its configServer.json) and later runs must find them again.
// Remembered ports that something else holds now are replaced; the document folder, whose
// installed content names the old ones, then starts over.
LoopbackPorts WorkPorts(const fs::path& work) {
    const fs::path file = work / "ports.txt";
    LoopbackPorts p;
    std::ifstream in(file);
    if (in >> p.gate >> p.content && p.gate > 0 && p.content > 0) {
        if (LoopbackPortFree(p.gate) && LoopbackPortFree(p.content)) return p;
        std::printf("rook demo: port %d or %d is in use; picking new ports, the document folder starts over\n",
                    p.gate, p.content);
        std::error_code ec;
        fs::remove_all(work / "doc", ec);
    }
    p.gate = FreeLoopbackPort();
    do p.content = FreeLoopbackPort();
    while (p.content == p.gate);
    fs::create_directories(work);
    std::ofstream(file) << p.gate << " " << p.content << "\n";
    return p;
}

// A fresh copy of the project at `version` on the work folder's ports, with the demo's
// options script.
fs::path DemoProject(const fs::path& source, const fs::path& to, const std::string& version, const std::string& content,
                     const LoopbackPorts& ports) {
    CopyProject(source, to, version, ports);
    WriteText(to / "Lua/Demo/Options.lua", "-- Written by rook demo.\nreturn { content = \"" + content +
                                               "\", quitWhenDone = true, watchVersion = " +
                                               std::to_string(kWatchSeconds) + " }\n");
    return to;
}

// 1.0.1: the options script says so, a new folder of assets becomes a new bundle, and on the
// example game the hero material changes colour (a changed bundle).
void ChangeForUpdate(const fs::path& project) {
    WriteText(project / "Assets/BundleResources/demo/notes/update.bytes", "content 1.0.1, written by rook demo\n");
    const fs::path material = project / "Assets/BundleResources/materials/hero.mat";
    std::error_code ec;
    if (!fs::exists(material, ec)) {
        std::fprintf(stderr, "rook demo: %s not found; no existing bundle changes in 1.0.1\n", material.string().c_str());
        return;
    }
    std::string text = ReadText(material);
    const std::string from = "[1, 0.9, 0.9, 1]";
    const auto at = text.find(from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "rook demo: %s has no colour to change; no existing bundle changes in 1.0.1\n",
                     material.string().c_str());
        return;
    }
    text.replace(at, from.size(), "[0.8, 1, 0.8, 1]");
    WriteText(material, text);
}

pack::PackResult Pack(const fs::path& project) {
    const auto read = pack::ContentProject::Read(project.string());
    pack::ContentPacker packer(read, "Android", "");
    auto result = packer.Run();
    for (const auto& w : result.warnings) std::fprintf(stderr, "rook demo: pack warning: %s\n", w.c_str());
    return result;
}

// The gate's answers: content before 1.0.1 updates to it; once `next` is published, 1.0.1
// content is told of 1.0.2.
std::string Policy(bool next) {
    std::string rules = std::string(R"(    { "name": "content before )") + kTo + R"(", "match": { "version": ")" + kFrom +
                        R"(" },
      "answer": { "updateType": 3, "target": ")" + kTo + R"(" } })";
    if (next) {
        rules += std::string(R"(,
    { "name": "content before )") + kNext + R"(", "match": { "version": ")" + kTo + R"(" },
      "answer": { "updateType": 3, "target": ")" + kNext + R"(" } })";
    }
    return R"({
  "default": { "updateType": 0, "target": "${version}", "isWhiteDevice": false, "server": "${game}" },
  "rules": [
)" + rules + R"(
  ]
}
)";
}

std::optional<std::string> DocVersion(const fs::path& doc) {
    std::error_code ec;
    if (!fs::exists(doc / "version.txt", ec)) return std::nullopt;
    return std::string(VersionText::Trim(ReadText(doc / "version.txt")));
}

// The log lines this run added to the daily files under the document folder.
std::vector<std::string> NewLogLines(const fs::path& logs, const std::map<fs::path, std::uintmax_t>& before) {
    std::vector<std::string> lines;
    std::error_code ec;
    if (!fs::is_directory(logs, ec)) return lines;
    for (const auto& entry : fs::directory_iterator(logs, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadText(entry.path());
        auto it = before.find(entry.path());
        const size_t from = it == before.end() ? 0 : std::min<size_t>(it->second, text.size());
        std::istringstream in(text.substr(from));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
}

std::map<fs::path, std::uintmax_t> LogSizes(const fs::path& logs) {
    std::map<fs::path, std::uintmax_t> sizes;
    std::error_code ec;
    if (!fs::is_directory(logs, ec)) return sizes;
    for (const auto& entry : fs::directory_iterator(logs, ec)) {
        if (entry.is_regular_file()) sizes[entry.path()] = entry.file_size();
    }
    return sizes;
}

// The text after "demo: " of each demo line; the text of a log line starts after "]".
std::vector<std::string> DemoLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& line : log) {
        const auto at = line.find("]demo: ");
        if (at != std::string::npos) out.push_back(line.substr(at + 7));
    }
    return out;
}

bool LogHas(const std::vector<std::string>& log, const std::string& text) {
    for (const auto& line : log) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

struct Served {
    int files = 0;
    std::uintmax_t bytes = 0;
};

// "content: 200 /1.0.1/Bundles/Android/x (1234 bytes)" lines of the content host.
Served ContentServed(const std::vector<std::string>& serveOutput) {
    static const std::regex line(R"(^content: 200 (\S+) \((\d+) bytes\))");
    Served s;
    for (const auto& l : serveOutput) {
        std::smatch m;
        if (std::regex_search(l, m, line)) {
            ++s.files;
            s.bytes += std::stoull(m[2].str());
        }
    }
    return s;
}

std::string FindLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines) {
        if (l.rfind(prefix, 0) == 0) return l;
    }
    return "";
}

fs::path DefaultProject() {
#ifdef ROOK_EXAMPLES_DIR
    return fs::path(ROOK_EXAMPLES_DIR) / "game";
#else
    return "examples/game";
#endif
}

int Demo(const DemoSettings& s) {
    const fs::path work = fs::absolute(s.work).lexically_normal();
    const fs::path source = s.project.empty() ? DefaultProject() : fs::path(s.project);
    std::error_code ec;
    if (!fs::is_directory(source, ec)) throw std::runtime_error("the example project is missing: " + source.string());
    const fs::path doc = work / "doc";
    const fs::path logs = doc / "logs";
    std::printf("rook demo: work folder %s\n", work.string().c_str());
    const LoopbackPorts ports = WorkPorts(work);

    // Content: the app package at 1.0.0 and the content host's 1.0.1.
    const fs::path app = work / "app" / "game.apk";
    const fs::path content = work / "content";
    {
        const auto from = DemoProject(source, work / "projects" / kFrom, kFrom, kFrom, ports);
        pack::PackOutput::WritePackage(Pack(from), app.string());
        const auto to = DemoProject(source, work / "projects" / kTo, kTo, kTo, ports);
        ChangeForUpdate(to);
        pack::PackOutput::WriteFolder(Pack(to), content / kTo);
        // Packed now, published (named by the gate) only while the shell runs.
        const auto next = DemoProject(source, work / "projects" / kNext, kNext, kNext, ports);
        ChangeForUpdate(next);
        WriteText(next / "Assets/BundleResources/demo/notes/update.bytes", "content 1.0.2, written by rook demo\n");
        pack::PackOutput::WriteFolder(Pack(next), content / kNext);
        std::printf("rook demo: packed %s into %s, %s into %s and %s beside it\n", kFrom, app.string().c_str(), kTo,
                    (content / kTo).string().c_str(), kNext);
    }
    const fs::path policy = work / "policy.json";
    WriteText(policy, Policy(false));
    const fs::path reports = work / "reports.jsonl";

    const std::string self = ChildProcess::SelfPath();
    ChildProcess serve({self, "serve", "--gate", std::to_string(ports.gate), "--policy", policy.string(), "--reports",
                        reports.string(), "--content", content.string(), "--content-port", std::to_string(ports.content),
                        "--game", "0"},
                       {});
    if (!serve.WaitForLine([](const std::string& l) { return l.rfind("rook serve: ready", 0) == 0; }, 20s)) {
        serve.Stop(SIGTERM, 3s);
        for (const auto& l : serve.output()) std::fprintf(stderr, "  %s\n", l.c_str());
        std::fprintf(stderr, "rook demo: the servers did not start (ports %d and %d must be free; %s keeps them)\n",
                     ports.gate, ports.content, (work / "ports.txt").string().c_str());
        return 1;
    }
    for (const auto& l : serve.output()) {
        if (l.rfind("rook serve: ", 0) == 0 && l.find("ready") == std::string::npos) std::printf("%s\n", l.c_str());
    }

    const auto before = DocVersion(doc);
    const auto logSizes = LogSizes(logs);
    std::printf("rook demo: running the shell (installed content: %s)\n", before ? before->c_str() : "none yet");
    std::fflush(stdout);
    std::vector<std::string> run = {self, "run", "--app", app.string(), "--doc", doc.string(), "--log-file", "--seconds",
                                    std::to_string(s.seconds)};
    if (!s.audioOut.empty()) {
        run.push_back("--audio-out");
        run.push_back(fs::absolute(s.audioOut).string());
    }
    fs::path pictures;
    if (!s.pictures.empty()) {
        pictures = fs::absolute(s.pictures);
        fs::create_directories(pictures);
        run.insert(run.end(), {"--screenshot", (pictures / kHotUpdatePicture).string(), "--at",
                               std::to_string(s.hotUpdateAt), "--screenshot", (pictures / kGamePicture).string()});
    }
    ChildProcess::Options onTerminal;
    onTerminal.captureOutput = false;
    ChildProcess shell(run, onTerminal);
    // The servers' event lines are read meanwhile, so their pipe never fills.
    std::optional<int> code;
    // Once the game runs, the next version is published: the gate names it from its next answer.
    bool published = false;
    while (!(code = shell.Wait(200ms))) {
        serve.Drain();
        if (!published && LogHas(NewLogLines(logs, logSizes), "]Init: the demo game starts")) {
            WriteText(policy, Policy(true));
            published = true;
        }
    }
    serve.Stop(SIGTERM, 5s);

    const auto log = NewLogLines(logs, logSizes);
    const auto demo = DemoLines(log);
    const auto after = DocVersion(doc);
    const bool hotUpdate = LogHas(log, "正常热更");
    const bool noUpdate = LogHas(log, "不需要更新");
    const Served served = ContentServed(serve.output());
    const std::string game = FindLine(serve.output(), "game: connections");
    const bool done = !demo.empty() && demo.back() == "done";
    const bool nextSeen = LogHas(demo, std::string("new version ") + kNext + " available");

    std::printf("\nrook demo: summary\n");
    std::printf("  package version   %s\n", kFrom);
    std::printf("  content before    %s\n", before ? before->c_str() : "none (first run)");
    std::printf("  content after     %s\n", after ? after->c_str() : "none");
    std::printf("  road              %s\n", hotUpdate ? "HotUpdate, then restart" : noUpdate ? "NoUpdate" : "unknown");
    std::printf("  downloaded        %d files, %ju bytes (version list included)\n", served.files, served.bytes);
    std::printf("  game server       %s\n", game.empty() ? "no connection" : game.c_str());
    std::printf("  published later   %s, %s\n", kNext,
                !published ? "not published (the game did not start)"
                : nextSeen ? "and the running client heard of it from the gate"
                           : "but the running client did not hear of it");
    for (const auto& d : demo) std::printf("  demo: %s\n", d.c_str());
    if (!s.audioOut.empty()) std::printf("  audio             %s\n", fs::absolute(s.audioOut).string().c_str());
    if (!pictures.empty()) {
        std::printf("  pictures          %s, %s\n", (pictures / kHotUpdatePicture).string().c_str(),
                    (pictures / kGamePicture).string().c_str());
    }
    std::printf("  shell exit code   %d\n", *code);

    const bool ok = *code == 0 && done && after && *after == kTo;
    if (!ok) {
        std::fprintf(stderr, "rook demo: FAILED (%s); the shell's log is under %s\n",
                     *code != 0 ? "the shell failed" : !done ? "the demo exchange did not finish" : "content not updated",
                     logs.string().c_str());
        return 1;
    }
    std::printf("rook demo: ok. Run it again to take the NoUpdate road; remove %s to start over.\n",
                work.string().c_str());
    return 0;
}

}  // namespace

void AddDemoCommand(CLI::App& app, Commands& commands) {
    auto s = std::make_shared<DemoSettings>();
    auto* demo = app.add_subcommand("demo", "Pack the example game, serve a hot update and run the shell through it");
    demo->add_option("--work", s->work, "Work folder: packages, content, document folder (kept between runs)")
        ->default_val("rook-demo");
    demo->add_option("--project", s->project, "The content project (default: the example game)");
    demo->add_option("--seconds", s->seconds, "Give the shell at most this long")->default_val(120);
    demo->add_option("--audio-out", s->audioOut, "Write what the shell played to this WAV file (rook run --audio-out)");
    demo->add_option("--pictures", s->pictures,
                     "Save pictures of the hot-update screen (" + std::string(kHotUpdatePicture) +
                         ") and of the game's window as the run ends (" + kGamePicture + ") in this folder");
    demo->add_option("--hot-update-at", s->hotUpdateAt,
                     "Game seconds into the run when the hot-update picture is taken")
        ->default_val(kHotUpdatePictureAt)
        ->check(CLI::NonNegativeNumber);
    demo->callback([&commands, s] { commands.chosen = [s] { return Demo(*s); }; });
}

}  // namespace rook::cli
