#pragma once
// The UI toolkit's source of translated strings, class-wide: texts by string name. A text
// field or button title whose package description names a `textKey` takes the installed text
// of that name when it is built, and its own `text` when none is installed or the name is
// unknown. Objects already built keep their texts; a language change shows in what is built
// after it, as windows are reopened.

#include <memory>
#include <string>
#include <unordered_map>

namespace rook::ui {

class Translations {
public:
    using Strings = std::unordered_map<std::string, std::string>;

    // Installs `strings` (null: none; texts are the packages' own again).
    static void Install(std::shared_ptr<const Strings> strings);
    // The translated text of `key`, or null.
    static const std::string* Find(const std::string& key);
    // `key`'s text when one is installed, else `fallback`.
    static const std::string& Translate(const std::string& key, const std::string& fallback);
};

}  // namespace rook::ui
