#include "resources/ResourcePath.h"

#include "platform/engine/device/Platform.h"
#include "resources/KResourceModule.h"
#include "resources/PathGuard.h"
#include "util/Log.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

bool IsAndroid() { return engine::Platform::Current() == engine::RuntimePlatform::Android; }

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> char32_t {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t next = unit(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                Utf8::Append(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        Utf8::Append(out, u >= 0xD800 && u <= 0xDFFF ? Utf8::Replacement : u);
    }
    if (i < bytes.size()) Utf8::Append(out, Utf8::Replacement);  // an odd byte at the end
    return out;
}

// Text as the runtimes read a file: a byte-order mark picks the encoding, UTF-8 otherwise.
std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8::Sanitize(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
    return Utf8::Sanitize(bytes);
}

std::string Gunzip(const std::string& bytes, const std::string& where) {
    try {
        return Util::Unzip(bytes);
    } catch (const GzipError& e) {
        throw GzipError(where + " is not a readable gzip file: " + e.what());
    }
}

}  // namespace

bool ResourcePath::Safe(const char* operation) const { return PathGuard::Check(RelativePath, operation); }

std::string ResourcePath::UnsafePathInApp() const {
    return (IsAndroid() ? KResourceModule::ProductPathWithProtocol() : KResourceModule::ProductPath()) + RelativePath;
}

std::string ResourcePath::UnsafePathInDocument() const { return KResourceModule::DocumentPath() + RelativePath; }

std::optional<std::string> ResourcePath::PathInApp() const {
    if (!Safe("ResourcePath.PathInApp") || !KResourceModule::InAppFileExists(RelativePath)) return std::nullopt;
    if (IsAndroid()) return RelativePath;
    std::string full = KResourceModule::ProductPath() + RelativePath;
    Log::Info("PathInApp: {0}", full);
    return full;
}

std::optional<std::string> ResourcePath::PathInDocument() const {
    if (!Safe("ResourcePath.PathInDocument") || !KResourceModule::DocumentFileExists(RelativePath)) return std::nullopt;
    return UnsafePathInDocument();
}

std::optional<std::string> ResourcePath::CurrentPath() const {
    if (KResourceModule::UseDocFiles) {
        if (auto doc = PathInDocument()) return doc;
    }
    return PathInApp();
}

std::optional<std::string> ResourcePath::InAppBytes() const {
    if (!Safe("ResourcePath.InAppContent") || !KResourceModule::InAppFileExists(RelativePath)) return std::nullopt;
    if (IsAndroid()) return KResourceModule::LoadSyncFromStreamingAssets(RelativePath);
    return KResourceModule::ReadAllBytes(KResourceModule::ProductPath() + RelativePath);
}

std::optional<std::string> ResourcePath::DocumentContent() const {
    const auto path = PathInDocument();
    if (!path) return std::nullopt;
    return DecodeText(KResourceModule::ReadAllBytes(*path));
}

std::optional<std::string> ResourcePath::InAppContent() const {
    const auto bytes = InAppBytes();
    if (!bytes) return std::nullopt;
    return IsAndroid() ? Utf8::Sanitize(*bytes) : DecodeText(*bytes);
}

std::optional<std::string> ResourcePath::DocumentUnzipContent() const {
    const auto path = PathInDocument();
    if (!path) return std::nullopt;
    return Gunzip(KResourceModule::ReadAllBytes(*path), *path);
}

std::optional<std::string> ResourcePath::InAppUnzipContent() const {
    const auto bytes = InAppBytes();
    if (!bytes) return std::nullopt;
    return Gunzip(*bytes, UnsafePathInApp());
}

std::optional<std::string> ResourcePath::DocumentMD5() const {
    const auto path = PathInDocument();
    if (!path) return std::nullopt;
    return Util::md5file(*path);
}

}  // namespace rook
