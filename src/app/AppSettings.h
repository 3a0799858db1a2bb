#pragma once
// The package's own settings: the identifiers of this build at outside services (the
// publisher SDK, WeChat and QQ sharing, the crash reporter), the SDK app key, and how the
// downloader paces its starts. They come from the in-app file "appSettings.json"
// (docs/formats.md); a package without one runs on the built-in demo settings.
//
// The app key is a secret: nothing here logs it, and error messages never quote it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook {

// A settings file that is not a JSON object, or a member of the wrong kind; the message
// names the file and the member.
class AppSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppSettings {
public:
    static constexpr std::string_view FileName = "appSettings.json";
    static constexpr std::size_t AppKeyLength = 32;

    std::string sdkGameId;
    std::string sdkAppKey;
    std::string wechatAppId;
    std::string qqAppId;
    std::string wechatUniversalLink;
    std::string crashReporterAppId;
    // Files the downloader may start in one frame; 0: as many as it has free slots.
    int32_t downloadStartsPerFrame = 1;
    static constexpr int32_t MostStartsPerFrame = 1000;

    static AppSettings Defaults();
    // Members the text leaves out keep their built-in values; members it does not know are
    // warned about and ignored. Throws AppSettingsError, its message starting with `source`.
    static AppSettings Parse(std::string_view text, std::string_view source = FileName);

    // Reads the in-app file (the built-in settings when the package has none) and makes the
    // result current. A malformed file throws AppSettingsError and leaves the current ones.
    static const AppSettings& Load();
    // The current settings; loaded at the first use.
    static const AppSettings& Current();
    // Replaces the current settings (a command-line override).
    static void Set(AppSettings settings);
    // Sets one member of the current settings from "name=value" (a command-line override).
    // An unknown name, a text without "=", or a value that the file would be refused for (an
    // app key of another length) throws AppSettingsError naming the setting and leaves the
    // current settings; the value is never quoted back.
    static void Override(std::string_view assignment);
};

}  // namespace rook
