// The hot update's downloader on real files: fetches every entry of a version list (plain
// text, "name=md5=size" lines) from BASE_URL into DOC with five transfers at a time, as a hot
// update does, on the engine's real clock at its frame rate. STARTS is the package setting
// "downloadStartsPerFrame" (1 by default, 0: as many as there are free slots). Prints the
// seconds it took, the files finished and the bytes counted.
//
//   update_bench BASE_URL LIST DOC [MAX_TASKS [STARTS]]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/AppSettings.h"
#include "app/Main.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/device/Platform.h"
#include "update/Downloader.h"
#include "update/FileVersionList.h"

int main(int argc, char** argv) {
    using namespace rook;
    if (argc < 4) {
        std::fprintf(stderr, "usage: update_bench BASE_URL LIST DOC [MAX_TASKS [STARTS]]\n");
        return 2;
    }
    const int maxTasks = argc > 4 ? std::atoi(argv[4]) : 5;
    AppSettings settings = AppSettings::Defaults();
    if (argc > 5) settings.downloadStartsPerFrame = std::atoi(argv[5]);
    AppSettings::Set(settings);
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto list = FileVersionList::parse(argv[1], text.str());
    if (list.empty()) {
        std::fprintf(stderr, "update_bench: no entries in %s\n", argv[2]);
        return 2;
    }
    engine::Console::SetWriter([](engine::LogType type, std::string_view line) {
        if (type == engine::LogType::Error) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    engine::Platform::SetPersistentDataPath(argv[3]);
    engine::Engine::SetClockMode(engine::ClockMode::Real);

    auto downloader = std::make_shared<Downloader>(maxTasks, list.entries(), nullptr, "");
    bool done = false;
    const auto t0 = std::chrono::steady_clock::now();
    Main::RoutineHost().StartCoroutine([](std::shared_ptr<Downloader> d, bool* flag) -> engine::Routine {
        co_await d->Start(false);
        *flag = true;
    }(downloader, &done));
    engine::RunOptions options;
    options.until = [&done] { return done; };
    engine::Engine::Run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool complete = downloader->FinishedCount == downloader->TotalCount;
    std::printf("%.3f %d %lld\n", seconds, downloader->FinishedCount, static_cast<long long>(downloader->FinishedSize));
    std::fflush(stdout);
    std::_Exit(complete ? 0 : 1);
}
