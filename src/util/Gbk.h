#pragma once
// Conversion between UTF-8 text and the GBK encoding (glibc iconv), with the replacement rules
// of the managed runtime's code-page encodings: what cannot be converted becomes "?".

#include <string>
#include <string_view>

namespace rook {

class Gbk {
public:
    // Characters GBK lacks become "?", two for a character above U+FFFF (one per UTF-16 unit).
    static std::string Encode(std::string_view utf8);
    // Invalid bytes, and a lead byte whose second byte is missing, become "?".
    static std::string Decode(std::string_view gbk);
};

}  // namespace rook
