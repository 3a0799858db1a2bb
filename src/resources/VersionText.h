#pragma once
// The reading of a version text shared by the search strategy (ResMgr::IsBiggerThan) and the
// version value (Version): the text is split at "." and parts 0, 1 and 2 are decimal integers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rook {

class VersionText {
public:
    struct Parsed {
        std::array<int32_t, 3> parts{};  // main, sub, fix; 0 where unreadable
        std::string problem;             // "" for a well-formed text
        bool ok() const { return problem.empty(); }
    };

    // White space around a part is allowed and an empty part is 0; parts after the third are
    // ignored. Fewer than three parts, or a part that is not a 32-bit decimal integer, makes
    // the text malformed.
    static Parsed Parse(std::string_view text);
    // Strict form for a version text that goes into a URL or a path (the gate's target): after
    // trimming, three or more "."-separated runs of decimal digits, the first three 32-bit.
    static bool IsStrict(std::string_view text);
    // `text` without surrounding ASCII white space.
    static std::string_view Trim(std::string_view text);
};

}  // namespace rook
