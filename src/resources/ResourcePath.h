#pragma once
// The lookups of KResourceModule for one relative path. The "Unsafe" paths are plain
// concatenations; everything else checks that the file exists and answers null (std::nullopt)
// when it does not, or when the path could leave its root.

#include <optional>
#include <string>

namespace rook {

class ResourcePath {
public:
    explicit ResourcePath(std::string relativePath) : RelativePath(std::move(relativePath)) {}

    std::string RelativePath;

    // On Android ProductPathWithProtocol + path, elsewhere ProductPath + path.
    std::string UnsafePathInApp() const;
    std::string UnsafePathInDocument() const;
    // On Android the relative path itself when the asset bridge has it (the bridge's own
    // address); elsewhere ProductPath + path.
    std::optional<std::string> PathInApp() const;
    std::optional<std::string> PathInDocument() const;
    // The document path while UseDocFiles is on and the document has the file, else PathInApp.
    std::optional<std::string> CurrentPath() const;

    // The file as text: UTF-8, unless it starts with a byte-order mark (UTF-8 or UTF-16).
    std::optional<std::string> DocumentContent() const;
    // On Android the bridge's bytes decoded as UTF-8; elsewhere as DocumentContent.
    std::optional<std::string> InAppContent() const;
    // Gunzipped, then UTF-8; a file that is not gzip raises GzipError naming it.
    std::optional<std::string> DocumentUnzipContent() const;
    std::optional<std::string> InAppUnzipContent() const;
    // Lower-case hexadecimal MD5 of the document file.
    std::optional<std::string> DocumentMD5() const;

private:
    bool Safe(const char* operation) const;
    std::optional<std::string> InAppBytes() const;
};

}  // namespace rook
