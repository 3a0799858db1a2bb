#include "platform/ui/SystemFonts.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace rook::ui {
namespace {

std::string Key(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_') continue;
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

bool IsFontFile(const std::filesystem::path& path) {
    std::string ext = Key(path.extension().string());
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

}  // namespace

std::optional<std::filesystem::path> SystemFonts::Find(std::string_view name) {
    const std::string wanted = Key(name);
    if (wanted.empty()) return std::nullopt;
    std::vector<std::filesystem::path> roots{"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) roots.push_back(std::filesystem::path(home) / ".fonts");
    // A font folder holds hundreds of files, not millions: the walk stops well before.
    constexpr int kMaxEntries = 20000;
    int seen = 0;
    for (const auto& root : roots) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end && seen < kMaxEntries; it.increment(ec), ++seen) {
            if (it.depth() > 4) it.disable_recursion_pending();
            const auto& path = it->path();
            if (IsFontFile(path) && Key(path.stem().string()) == wanted && it->is_regular_file(ec)) return path;
        }
    }
    return std::nullopt;
}

}  // namespace rook::ui
