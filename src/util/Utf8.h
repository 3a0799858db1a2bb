#pragma once
// UTF-8 decoding and encoding by code point. Texts are UTF-8 throughout; where bytes of unknown
// origin become text, invalid sequences turn into U+FFFD, one per maximal invalid subpart, as
// the managed runtimes the scripts were written for decode them.

#include <string>
#include <string_view>

namespace rook {

class Utf8 {
public:
    static constexpr char32_t Replacement = U'\uFFFD';

    // Decodes the code point at `pos` and moves `pos` past it; an invalid sequence gives
    // Replacement and moves past its maximal subpart (at least one byte).
    static char32_t Next(std::string_view text, size_t& pos);
    static void Append(std::string& out, char32_t cp);
    // `bytes` with every invalid sequence replaced.
    static std::string Sanitize(std::string_view bytes);
    static bool IsValid(std::string_view bytes);
};

}  // namespace rook
