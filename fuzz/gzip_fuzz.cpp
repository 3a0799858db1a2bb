// Gzip bodies come from outside (version lists, socket frames): any bytes inflate or raise the
// toolbox's error.

#include "fuzz/FuzzTarget.h"
#include "util/Util.h"
#include "util/UtilError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    try {
        rook::Util::Unzip(bytes);
    } catch (const rook::UtilError&) {
    }
    return 0;
}
