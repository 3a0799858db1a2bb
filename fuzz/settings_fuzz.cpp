// Configuration texts of the package (appSettings.json) and version texts: anything gives a
// value or the parser's own error.

#include "app/AppSettings.h"
#include "fuzz/FuzzTarget.h"
#include "update/Version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = rook::fuzz::Text(data, size);
    try {
        rook::AppSettings::Parse(text, "fuzz.json");
    } catch (const rook::AppSettingsError&) {
    }
    const rook::Version v(text);
    (void)(v < rook::Version("1.0.0"));
    return 0;
}
