#pragma once
// The gate policy after `rook publish`: clients at the published version are told there is
// no update, every other client to update to it (hot or force). The project's own rules come
// first and stay as written; earlier published versions' rules are replaced.

#include <filesystem>
#include <string>
#include <string_view>

namespace rook::serve {

class PublishedPolicy {
public:
    enum class Kind { Hot = 3, Force = 1 };

    // The policy without rules that `rook publish` starts from: no update, the game server
    // of `rook serve` when it runs one.
    static const char* const kStart;
    // Names of the rules this class writes.
    static std::string CurrentRuleName(const std::string& version);

    // `existing`: the policy text ("" for none). Throws PolicyError naming `source` when it is
    // malformed or the result would be.
    static std::string Update(std::string_view existing, const std::string& source, const std::string& version,
                              Kind kind);
    // The text of `file` updated (a missing file counts as ""); throws PolicyError.
    static std::string UpdatedText(const std::filesystem::path& file, const std::string& version, Kind kind);
    // Replaces `file` atomically: the gate reads it again on change and must never see half.
    static void Write(const std::filesystem::path& file, const std::string& text);
    static void UpdateFile(const std::filesystem::path& file, const std::string& version, Kind kind) {
        Write(file, UpdatedText(file, version, kind));
    }
};

}  // namespace rook::serve
