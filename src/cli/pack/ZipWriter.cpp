/*
 * Writes the entries into a libzip archive whose target is a growable memory buffer, closes it,
 * and reads the buffer back as a string. libzip does the real work in zip_close, so the entries'
 * data must stay in place until then.
 */
#include "cli/pack/ZipWriter.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace rook::pack {
namespace {

// The message is built first because the text from zip_error_strerror belongs to `err`, which
// zip_error_fini releases.
[[noreturn]] void Fail(const std::string& what, zip_error_t* err) {
    std::string msg = what + ": " + zip_error_strerror(err);
    zip_error_fini(err);
    throw std::runtime_error(msg);
}

}  // namespace

std::string ZipWriter::Build(const std::vector<ZipEntry>& entries, const std::string& comment) {
    // libzip leaves no archive behind when it closes one without entries, so the 4 + 18 = 22 bytes
    // are put together here.
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');  // the bare end record
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!target) Fail("cannot create an archive in memory", &err);
    // The archive closes into `target`; keep it alive to read the result back.
    zip_source_keep(target);
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(target);
        Fail("cannot open an archive in memory", &err);
    }
    // Callers build `msg` from zip_strerror(za) before the call, while `za` still exists.
    // Discarding drops the archive's hold on `target`, and the free drops the one kept above.
    auto abort = [&](const std::string& msg) {
        zip_discard(za);
        zip_source_free(target);
        throw std::runtime_error(msg);
    };
    for (const ZipEntry& e : entries) {
        // The final 0 leaves the bytes owned by the entry; libzip does not free them.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        if (!src) abort("cannot add " + e.name + ": " + zip_strerror(za));
        zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // zip_file_add takes over `src` only when it succeeds.
            zip_source_free(src);
            abort("cannot add " + e.name + ": " + zip_strerror(za));
        }
        const zip_int32_t method = e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), method, e.store ? 0 : 6) != 0)
            abort("cannot set compression of " + e.name + ": " + zip_strerror(za));
        // Fixed times, so the same input packs to the same bytes.
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), 315532800, 0);
    }
    if (!comment.empty() && zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        abort("cannot set the archive comment: " + std::string(zip_strerror(za)));
    if (zip_close(za) != 0) abort(std::string("cannot write the archive: ") + zip_strerror(za));

    std::string out;
    if (zip_source_open(target) != 0) {
        zip_source_free(target);
        throw std::runtime_error("cannot read back the archive");
    }
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_source_read(target, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    zip_source_close(target);
    zip_source_free(target);
    // The loop ends with 0 at the end of the data and a negative value on a read error, so the two
    // are told apart here.
    if (n < 0) throw std::runtime_error("cannot read back the archive");
    return out;
}

}  // namespace rook::pack
