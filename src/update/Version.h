#pragma once
// A three-part content version (main.sub.fix, e.g. 1.4.27) with its text, and the readers of
// the version files. Versions compare by their parts only, never by their text.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace rook {

class Version {
public:
    static constexpr std::string_view VersionFileName = "version.txt";
    static constexpr std::string_view VersionListFileName = "version_list";
    static constexpr std::string_view TransferedVersionFileName = "transfered_version.txt";

    // The empty version "0.0.0".
    Version() = default;
    // An empty text gives the empty version (pass "" for a null text). Otherwise String is the
    // text without surrounding white space and the first three "."-separated parts are read
    // as integers, an empty part as 0. A malformed text (fewer than three parts, a part that
    // is not a number) is logged as an error; its unreadable parts are 0.
    explicit Version(std::string_view version);

    std::string String = "0.0.0";
    int32_t Main = 0;
    int32_t Sub = 0;
    int32_t Fix = 0;

    bool isZero() const { return Main == 0 && Sub == 0 && Fix == 0; }

    friend bool operator==(const Version& a, const Version& b) {
        return a.Main == b.Main && a.Sub == b.Sub && a.Fix == b.Fix;
    }
    friend std::strong_ordering operator<=>(const Version& a, const Version& b) {
        if (auto c = a.Main <=> b.Main; c != 0) return c;
        if (auto c = a.Sub <=> b.Sub; c != 0) return c;
        return a.Fix <=> b.Fix;
    }

    // "version.txt" as the search strategy finds it (the document copy while UseDocFiles is
    // on); the empty version when neither root has it.
    static Version GetLocalVersion();
    // The in-app "version.txt"; a missing file raises FileError.
    static Version GetInAppVersion();
};

}  // namespace rook
