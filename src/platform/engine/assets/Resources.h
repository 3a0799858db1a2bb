#pragma once
// The engine's built-in resources: files shipped in the package's "Resources/" folder beside
// the content (fonts, texts, UI packages), addressed by their path without extension, as
// "configI18nLoadingtips" or "fonts/ARVO-REGULAR". They are not content: hot updates never
// replace them.

#include <optional>
#include <string>

namespace rook::engine {

class Resources {
public:
    // The bytes of the resource `path`: the file of that path, or with ".txt", ".json" or
    // ".bytes" after it, in the first "Resources/" folder that has it: below the in-app root,
    // then beside its "assets/" (a package or an unpacked package); in the editor, also the
    // content project's own. Nothing when there is none, or `path` could leave the folder.
    static std::optional<std::string> Load(const std::string& path);
    // The same as UTF-8 text, without a leading byte-order mark.
    static std::optional<std::string> LoadText(const std::string& path);
};

}  // namespace rook::engine
