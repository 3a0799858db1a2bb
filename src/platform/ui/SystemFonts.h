#pragma once
// The device's installed fonts, found by name: "DejaVu Sans" is DejaVuSans.ttf. Names compare
// without case, spaces, '-' and '_'. Only the font folders are searched, and only so deep.

#include <filesystem>
#include <optional>
#include <string_view>

namespace rook::ui {

class SystemFonts {
public:
    static std::optional<std::filesystem::path> Find(std::string_view name);
};

}  // namespace rook::ui
