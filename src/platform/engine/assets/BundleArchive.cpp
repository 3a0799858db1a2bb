/*
 * Opens the zip archive inside a bundle and reads its entries through libzip. Open strips URL
 * prefixes and decides between a plain file, a folder standing in for a package, and an entry of a
 * real package. A stored package entry is read through a window on the package, while a compressed
 * one is inflated and handed to OpenMemory. Each route ends in OpenSource, and the resulting
 * object owns whatever its archive reads from, be it the package handle or the buffer. Failures
 * return null or nullopt with the reason in `error`.
 */
#include "platform/engine/assets/BundleArchive.h"

#include <zip.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace rook::engine {
namespace {

namespace fs = std::filesystem;

// Copies the text before finishing the error, because libzip may keep the string inside it. The
// error must not be used afterwards.
std::string ZipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    return ZipErrorText(&error);
}

// Opens the archive of `source`, taking it over; frees it on failure.
zip_t* OpenSource(zip_source_t* source, std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &zipError);
    if (!zip) {
        // libzip takes the source over only when opening succeeds, so on failure it is still ours
        // to free.
        zip_source_free(source);
        error = "not a bundle: " + ZipErrorText(&zipError) + " (a wrong offset, a truncated file or no zip archive)";
        return nullptr;
    }
    zip_error_fini(&zipError);
    return zip;
}

// An empty result means the offset is usable. An offset equal to the size is refused too, so
// callers can compute size - offset without wrapping and get at least 1.
std::string OffsetProblem(std::uint64_t offset, std::uint64_t size) {
    if (offset < size) return {};
    return "the offset " + std::to_string(offset) + " leaves nothing of its " + std::to_string(size) + " bytes";
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    // Resolving links and ".." gives one source text for different spellings of a path; if that
    // fails, the path is used as given.
    fs::path p = fs::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// A package path is "<package>!/<entry>"; the package is the first prefix that exists.
bool SplitPackagePath(std::string_view path, std::string& package, std::string& entry) {
    // Tries each "!/" from the left, since a folder name may contain one. For "a!/b.apk!/c" it
    // tests "a", then "a!/b.apk". The outputs are written only on a match.
    for (std::size_t at = path.find("!/"); at != std::string_view::npos; at = path.find("!/", at + 1)) {
        std::string candidate(path.substr(0, at));
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            package = std::move(candidate);
            entry = std::string(path.substr(at + 2));
            return true;
        }
    }
    return false;
}

// A folder standing in for the package during development: an unpacked package (with its
// "assets/" folder) or the content of "assets/" itself.
std::string FileInPackageFolder(const std::string& folder, const std::string& entry) {
    fs::path unpacked = fs::path(folder) / entry;
    std::error_code ec;
    if (fs::exists(unpacked, ec) || !entry.starts_with("assets/")) return unpacked.string();
    // Drops the 7 characters of "assets/", so "assets/Bundles/ui" becomes "Bundles/ui" under the
    // folder. The result may not exist either; OpenFile then reports it.
    return (fs::path(folder) / entry.substr(7)).string();
}

std::optional<std::string> ReadEntry(zip_t* zip, std::size_t index, std::string& error) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = zip_strerror(zip);
        return std::nullopt;
    }
    // Refused before the buffer below is allocated, because the size is only what the archive
    // claims.
    if (st.size > BundleArchive::kMaxEntryBytes) {
        error = "the entry holds " + std::to_string(st.size) + " bytes, more than the " +
                std::to_string(BundleArchive::kMaxEntryBytes) + " an entry may";
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file) {
        error = zip_strerror(zip);
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    std::size_t done = 0;
    // One zip_fread may deliver less than asked, so reading goes on until the stated size is
    // reached or libzip reports the end or an error.
    while (done < bytes.size()) {
        zip_int64_t n = zip_fread(file, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Reading past the end lets libzip check the CRC of the last block.
    char extra;
    // At a proper end the extra read returns 0. A 1 means more data than stated, and a negative
    // value means an error such as a failed checksum.
    bool damaged = done != bytes.size() || zip_fread(file, &extra, 1) != 0;
    // The message belongs to the open entry, so it is copied before zip_fclose.
    std::string fileError = damaged ? zip_file_strerror(file) : "";
    int closed = zip_fclose(file);
    if (damaged || closed != 0) {
        error = "the entry is damaged" + (fileError.empty() ? std::string() : ": " + fileError);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// The bundle's archive must go first, since it may read through the package. buffer_ is destroyed
// only after this body, so an archive in memory still has its bytes while it is discarded.
BundleArchive::~BundleArchive() {
    // Read-only archives: discard, there is nothing to write back.
    if (zip_) zip_discard(zip_);
    if (package_) zip_discard(package_);
}

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::string& path, std::uint64_t offset, std::string& error) {
    std::string_view p = path;
    if (p.starts_with("jar:")) p.remove_prefix(4);
    if (p.starts_with("file://")) p.remove_prefix(7);
    std::string package, entry;
    // When no part before a "!/" exists, the whole text is treated as a plain file path, and
    // OpenFile gives the error.
    if (p.find("!/") != std::string_view::npos && SplitPackagePath(p, package, entry)) {
        std::error_code ec;
        if (fs::is_directory(package, ec)) return OpenFile(FileInPackageFolder(package, entry), offset, error);
        return OpenPackageEntry(package, entry, offset, error);
    }
    return OpenFile(std::string(p), offset, error);
}

std::unique_ptr<BundleArchive> BundleArchive::OpenFile(const std::string& path, std::uint64_t offset,
                                                       std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "there is no file '" + path + "'";
        return nullptr;
    }
    const std::uint64_t size = fs::file_size(path, ec);
    if (ec) {
        error = "the file '" + path + "' cannot be read: " + ec.message();
        return nullptr;
    }
    if (error = OffsetProblem(offset, size); !error.empty()) return nullptr;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source =
        zip_source_file_create(path.c_str(), offset, static_cast<zip_int64_t>(size - offset), &zipError);
    if (!source) {
        error = "the file '" + path + "' cannot be opened: " + ZipErrorText(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    std::unique_ptr<BundleArchive> archive(new BundleArchive());
    archive->zip_ = OpenSource(source, error);
    if (!archive->zip_) return nullptr;
    archive->source_ = Absolute(path) + "@" + std::to_string(offset);
    return archive;
}

std::unique_ptr<BundleArchive> BundleArchive::OpenPackageEntry(const std::string& package, const std::string& entry,
                                                               std::uint64_t offset, std::string& error) {
    int code = 0;
    zip_t* pkg = zip_open(package.c_str(), ZIP_RDONLY, &code);
    if (!pkg) {
        error = "the app package '" + package + "' cannot be opened: " + ZipErrorText(code);
        return nullptr;
    }
    std::unique_ptr<BundleArchive> archive(new BundleArchive());
    // Handing the package over at once means that each early return below closes it through the
    // destructor.
    archive->package_ = pkg;
    const std::string source = Absolute(package) + "!/" + entry + "@" + std::to_string(offset);
    zip_int64_t index = zip_name_locate(pkg, entry.c_str(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    // A name ending in "/" is a folder entry and holds no bundle.
    if (index < 0 || zip_stat_index(pkg, static_cast<zip_uint64_t>(index), 0, &st) != 0 || entry.ends_with("/")) {
        error = "the app package '" + package + "' has no entry '" + entry + "'";
        return nullptr;
    }
    if (error = OffsetProblem(offset, st.size); !error.empty()) return nullptr;
    if (st.comp_method == ZIP_CM_STORE && st.encryption_method == ZIP_EM_NONE) {
        // Stored: the entry's bytes lie in the package as they are, and are read in place.
        zip_source_t* window = zip_source_zip(pkg, pkg, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED, offset,
                                              static_cast<zip_int64_t>(st.size - offset));
        if (!window) {
            error = "the entry '" + entry + "' of '" + package + "' cannot be opened: " + zip_strerror(pkg);
            return nullptr;
        }
        archive->zip_ = OpenSource(window, error);
        if (!archive->zip_) return nullptr;
        archive->source_ = source;
        return archive;
    }
    // Compressed: libzip cannot seek inside, so the bundle is inflated into memory.
    auto bytes = ReadEntry(pkg, static_cast<std::size_t>(index), error);
    // The inflated bytes no longer need the package, and ReadEntry has already copied its error
    // text, so the package can be closed here.
    archive.reset();
    if (!bytes) {
        error = "the entry '" + entry + "' of '" + package + "' cannot be read: " + error;
        return nullptr;
    }
    auto inMemory = OpenMemory(std::move(*bytes), offset, error);
    // OpenMemory leaves the source empty; setting it here lets a compressed entry be recognised
    // when it is loaded twice, like a stored one.
    if (inMemory) inMemory->source_ = source;
    return inMemory;
}

std::unique_ptr<BundleArchive> BundleArchive::OpenMemory(std::string bytes, std::uint64_t offset, std::string& error) {
    if (error = OffsetProblem(offset, bytes.size()); !error.empty()) return nullptr;
    std::unique_ptr<BundleArchive> archive(new BundleArchive());
    // Moved into the member before the source is made, because libzip gets a pointer into this
    // buffer and does not copy it (the 0 also tells it not to free it). buffer_ must not change
    // while zip_ is open.
    archive->buffer_ = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source =
        zip_source_buffer_create(archive->buffer_.data() + offset, archive->buffer_.size() - offset, 0, &zipError);
    if (!source) {
        error = "the bytes cannot be opened: " + ZipErrorText(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    archive->zip_ = OpenSource(source, error);
    if (!archive->zip_) return nullptr;
    return archive;
}

std::string BundleArchive::comment() const {
    int length = 0;
    const char* text = zip_get_archive_comment(zip_, &length, ZIP_FL_ENC_GUESS);
    // Built from the length libzip reports, so a comment containing zero bytes is kept whole.
    return text && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

std::size_t BundleArchive::entryCount() const {
    zip_int64_t n = zip_get_num_entries(zip_, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::string BundleArchive::entryName(std::size_t index) const {
    const char* name = zip_get_name(zip_, index, ZIP_FL_ENC_GUESS);
    return name ? std::string(name) : std::string();
}

std::optional<std::string> BundleArchive::Read(std::size_t index, std::string& error) const {
    return ReadEntry(zip_, index, error);
}

}  // namespace rook::engine
