#pragma once
// Localised tips of the hot-update screen's lower line, from the built-in text
// "configI18nLoadingtips": a JSON array of objects of strings, keyed by their "id". A text
// that is no tip id shows as it is, so status texts pass through unchanged.

#include <map>
#include <string>

namespace rook {

class LoadingTip {
public:
    // System-language name -> tip column.
    static inline const std::map<std::string, std::string> languages = {
        {"Chinese", "cn"},  {"ChineseSimplified", "cn"}, {"English", "en"},  {"ChineseTraditional", "tw"},
        {"French", "fr"},   {"German", "gr"},            {"Russian", "ru"},  {"Portuguese", "pt"},
        {"Japanese", "jp"}, {"Arabic", "ar"},            {"Unknown", "en"},
    };
    // Tip id -> (column -> text); filled on first use.
    static inline std::map<std::string, std::map<std::string, std::string>> tips;

    // The tip `id` in the device's language ("en" for a language not in `languages`); `id`
    // itself when it is no tip id or the tip lacks that column.
    static std::string GetTip(const std::string& id);
    // Forgets the loaded tips: the next GetTip reads the built-in text again. For an embedding
    // that prepares another package's content, whose built-in texts lie beside it; the
    // launcher's restart keeps them, as hot updates never replace built-in texts.
    static void Reset();

private:
    static void Load();
    static inline bool loaded_ = false;
};

}  // namespace rook
