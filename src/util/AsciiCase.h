#pragma once
// Lower-casing of ASCII letters only: asset paths, bundle paths and module names are compared
// this way, whatever the locale, and other bytes (UTF-8 included) stay as they are.

#include <string>
#include <string_view>

namespace rook {

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace rook
