#pragma once
// The middleware's initialisation settings: a built-in resource of the package (a JSON text
// under the fixed name kResourceName, docs/formats.md "Sound banks"), read when the middleware
// starts.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rook::sound {

struct SonaraInitSettings {
    static constexpr const char* kResourceName = "SonaraInitializationSettings";
    static constexpr const char* kType = "SonaraInitializationSettings";
    static constexpr std::size_t kMaxPlayingEventsCap = 4096;

    // Where packaged banks lie, relative to the in-app root ("" is the root itself); searched
    // after every base path added at run time.
    std::string defaultBankPath;
    // Events sounding at once; a post past it is refused.
    std::size_t maxPlayingEvents = 256;

    // The built-in resource: nullopt when the package has none; a null pointer when it is
    // there but is not of this type (not JSON, or another "type").
    static std::optional<std::shared_ptr<const SonaraInitSettings>> LoadBuiltIn();
    // The same for a text; problems of single values are warned about and the default kept.
    static std::shared_ptr<const SonaraInitSettings> Parse(std::string_view text);
};

}  // namespace rook::sound
