// Inflates one gzip file with the capped gunzip that reads version lists and prints what it
// cost: "inflated N bytes" or "refused: why", the seconds it took and the process's peak
// resident memory. bench/gunzip.sh runs it on a large real-looking list (against gzip -dc)
// and on a decompression bomb.
//
//   gunzip_bench FILE [LIMIT_MIB]      default limit: the version lists' 64 MiB

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "update/RemoteVersionList.h"
#include "util/Gunzip.h"
#include "util/Util/UtilError.h"

namespace {

// VmHWM of /proc/self/status, in KiB.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gunzip_bench FILE [LIMIT_MIB]\n");
        return 2;
    }
    const uint64_t limit = argc > 2 ? std::strtoull(argv[2], nullptr, 10) << 20 : rook::kVersionListLimit;
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string input = bytes.str();
    const long before = PeakKiB();
    const auto t0 = std::chrono::steady_clock::now();
    std::string outcome;
    try {
        outcome = "inflated " + std::to_string(rook::Gunzip(input, limit).size()) + " bytes";
    } catch (const rook::GzipError& e) {
        outcome = std::string("refused: ") + e.what();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s from %zu bytes in %.3f s; peak memory %.1f MiB (%.1f MiB before inflating)\n", outcome.c_str(),
                input.size(), seconds, PeakKiB() / 1024.0, before / 1024.0);
    return 0;
}
