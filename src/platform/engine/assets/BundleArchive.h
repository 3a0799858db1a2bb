#pragma once
// The zip archive inside a bundle file, kept open while the bundle is loaded. A bundle file
// is any number of prefix bytes, then a zip archive; the archive is read through libzip
// starting at that offset, from a file, from a zip entry of the app package, or from memory.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using zip_t = struct zip;

namespace rook::engine {

class BundleArchive {
public:
    // An entry bigger than this is refused rather than read into memory.
    static constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{1} << 30;

    // `path` is a file, or an entry of a zip app package written "<package>!/<entry>" (as
    // "app.apk!/assets/Bundles/Android/ui"; a "jar:" and "file://" in front are allowed).
    // A stored package entry is read in place; a compressed one is inflated into memory. A
    // folder in the package's place is an unpacked package, or the content of its "assets/".
    // Null, with `error` saying what was wrong, when nothing can be opened.
    static std::unique_ptr<BundleArchive> Open(const std::string& path, std::uint64_t offset, std::string& error);
    static std::unique_ptr<BundleArchive> OpenMemory(std::string bytes, std::uint64_t offset, std::string& error);

    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // What was opened, for telling two loads of the same bundle apart: the absolute file
    // path (with "!/" and the entry for a package) and "@" the offset. "" for memory.
    const std::string& source() const { return source_; }
    // The archive comment ("" when there is none).
    std::string comment() const;

    std::size_t entryCount() const;
    // As stored in the archive; "" for an index out of range.
    std::string entryName(std::size_t index) const;
    // The entry's bytes; nullopt, with `error` saying why, for an entry that is damaged or too big.
    std::optional<std::string> Read(std::size_t index, std::string& error) const;

private:
    BundleArchive() = default;
    static std::unique_ptr<BundleArchive> OpenFile(const std::string& path, std::uint64_t offset, std::string& error);
    static std::unique_ptr<BundleArchive> OpenPackageEntry(const std::string& package, const std::string& entry,
                                                           std::uint64_t offset, std::string& error);

    zip_t* zip_ = nullptr;
    zip_t* package_ = nullptr;  // the app package a stored entry is read from in place
    std::string buffer_;        // the bytes of a bundle read into memory
    std::string source_;
};

}  // namespace rook::engine
