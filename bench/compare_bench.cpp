// The hot update's comparison step on a large version list: makes COUNT files of SIZE_KIB each
// in DOC (random bytes) and a list naming them all with their digests, then runs the
// comparison (FileVersionList::genDownloadList: every local file hashed, 40 entries a frame)
// on the engine's real clock at its frame rate. Prints the seconds it took, its frames, the
// files it found to download (0: all are current), and the seconds that hashing the same
// files takes outside the frame loop.
//
//   compare_bench DOC [COUNT [SIZE_KIB]]      defaults: 20000, 8

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/Main.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/time/Engine.h"
#include "update/FileVersionList.h"
#include "util/Util/Util.h"

int main(int argc, char** argv) {
    using namespace rook;
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: compare_bench DOC [COUNT [SIZE_KIB]]\n");
        return 2;
    }
    const fs::path doc = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 20000;
    const size_t size = static_cast<size_t>(argc > 3 ? std::atoi(argv[3]) : 8) * 1024;

    std::mt19937_64 gen(7);
    std::string bytes(size, '\0');
    std::string list;
    for (int i = 0; i < count; ++i) {
        for (char& c : bytes) c = static_cast<char>(gen());
        const std::string name = "Bundles/Android/d" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".ab";
        fs::create_directories((doc / name).parent_path());
        std::ofstream(doc / name, std::ios::binary | std::ios::trunc) << bytes;
        list += name + "=" + Util::MD5ForBytes(bytes) + "=" + std::to_string(size) + "\n";
    }
    engine::Console::SetWriter([](engine::LogType type, std::string_view line) {
        if (type == engine::LogType::Error) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    engine::Platform::SetPersistentDataPath(doc.string());
    engine::Engine::SetClockMode(engine::ClockMode::Real);

    auto versions = std::make_shared<FileVersionList>("", false);
    versions->Remote = FileVersionList::parse("http://127.0.0.1:1/1.0.1", list);
    bool done = false;
    const auto t0 = std::chrono::steady_clock::now();
    Main::RoutineHost().StartCoroutine([](std::shared_ptr<FileVersionList> l, bool* flag) -> engine::Routine {
        co_await l->genDownloadList();
        *flag = true;
    }(versions, &done));
    engine::RunOptions options;
    options.until = [&done] { return done; };
    const engine::RunResult run = engine::Engine::Run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const auto h0 = std::chrono::steady_clock::now();
    for (const FileVersion& entry : versions->Remote) Util::md5file((doc / entry.Name).string());
    const double hashing = std::chrono::duration<double>(std::chrono::steady_clock::now() - h0).count();

    std::printf("%.3f %d %zu %.3f\n", seconds, run.frames, versions->NeedDownloadFiles.size(), hashing);
    std::fflush(stdout);
    std::_Exit(versions->NeedDownloadFiles.empty() ? 0 : 1);
}
