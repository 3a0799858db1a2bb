// The native transforms of "zelua" and the bundle name offset built on "escape".

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/native/Zelua.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using NativeTransform = uint8_t* (*)(const uint8_t*, int32_t, int32_t*);

// The calling contract of the native library: it works on its own copy of the input and hands
// back a buffer that is ours to free; a length of 0 means the input stands as it is.
Util::Bytes CallNative(const char* op, NativeTransform fn, std::string_view content) {
    if (content.empty()) return Util::Bytes(content);
    if (content.size() > static_cast<size_t>(INT32_MAX))
        throw UtilError(std::string(op) + ": input of " + std::to_string(content.size()) + " bytes is too large");
    auto* in = static_cast<uint8_t*>(std::malloc(content.size()));
    if (!in) throw std::bad_alloc();
    std::memcpy(in, content.data(), content.size());
    int32_t outLength = 0;
    uint8_t* out = fn(in, static_cast<int32_t>(content.size()), &outLength);
    std::free(in);
    if (outLength > 0 && out) {
        Util::Bytes result(reinterpret_cast<const char*>(out), static_cast<size_t>(outLength));
        std::free(out);
        return result;
    }
    std::free(out);
    if (outLength == 0) return Util::Bytes(content);
    throw UtilError(std::string(op) + ": the wrapped package is damaged or cut short (" +
                    std::to_string(content.size()) + " bytes)");
}

// The file name without folder and extension, as ASCII: every other character becomes "?",
// one per UTF-16 unit, as an ASCII encoder of the managed runtime writes it.
std::string AsciiStem(std::string_view name) {
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    std::string out;
    for (size_t pos = 0; pos < name.size();) {
        const char32_t cp = Utf8::Next(name, pos);
        if (cp < 0x80) out += static_cast<char>(cp);
        else out.append(cp > 0xFFFF ? 2 : 1, '?');
    }
    return out;
}

}  // namespace

Util::Bytes Util::Escape(std::string_view content) { return CallNative("Escape", native::escape, content); }

Util::Bytes Util::Strip(std::string_view content) { return CallNative("Strip", native::strip, content); }

Util::Bytes Util::NameBytes(std::string_view name) {
    const Bytes escaped = Escape(AsciiStem(name));
    const auto n = static_cast<int32_t>(escaped.size());
    int32_t h = ComputeHash(escaped);
    if (h < 0 && h != INT32_MIN) h = -h;
    if (n == 0 || h < 0) return {};
    return escaped.substr(0, static_cast<size_t>(h % n));
}

int32_t Util::Offset(std::string_view name) { return static_cast<int32_t>(NameBytes(name).size()); }

}  // namespace rook
