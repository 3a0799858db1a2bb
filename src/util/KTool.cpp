#include "util/KTool.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace rook {
namespace {

// An 8.3 name of random letters and digits, as the platform's random file names look.
std::string RandomFileName() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, 35);
    std::string name;
    for (int i = 0; i < 12; ++i) name += i == 8 ? '.' : kChars[pick(rd)];
    return name;
}

}  // namespace

bool KTool::HasWriteAccessToFolder(const std::string& folderPath) {
    try {
        const std::filesystem::path file = std::filesystem::path(folderPath) / RandomFileName();
        // "x": fails when the file exists, so an existing file is never touched.
        std::FILE* f = std::fopen(file.c_str(), "wx");
        if (!f) return false;
        const bool written = std::fputs("1", f) >= 0;
        const bool closed = std::fclose(f) == 0;
        std::error_code ec;
        const bool removed = std::filesystem::remove(file, ec);
        return written && closed && removed;
    } catch (...) {
        return false;
    }
}

}  // namespace rook
