// Zip archives of folders through libzip.

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string name;  // relative path with "/" separators
    fs::path file;
};

// Every regular file below `root`, in name order so archives come out the same each time.
std::vector<Entry> ListFiles(const std::string& what, const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw FileError(what + ": folder does not exist: " + root.string());
    std::vector<Entry> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        files.push_back({it->path().lexically_relative(root).generic_string(), it->path()});
    }
    if (ec) throw FileError(what + ": cannot list " + root.string() + ": " + ec.message());
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return files;
}

// Writes the archive; `level` 0 keeps libzip's default compression.
void WriteArchive(const std::string& what, const std::string& target, const std::vector<Entry>& files,
                  zip_uint32_t level) {
    if (files.empty()) {
        // libzip removes an archive without entries; write the bare end record instead.
        static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
        try {
            Util::WriteFile(target, std::string_view(kEmptyZip, sizeof kEmptyZip), false);
        } catch (const FileError& e) {
            throw FileError(what + ": " + e.what());
        }
        return;
    }
    int code = 0;
    zip_t* za = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        std::string msg = what + ": cannot create " + target + ": " + zip_error_strerror(&err);
        zip_error_fini(&err);
        throw FileError(msg);
    }
    auto fail = [&](const std::string& msg) {
        zip_discard(za);
        throw FileError(what + ": " + msg);
    };
    for (const Entry& e : files) {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = zip_source_file_create(e.file.c_str(), 0, -1, &err);
        if (!src) {
            std::string msg = "cannot read " + e.file.string() + ": " + zip_error_strerror(&err);
            zip_error_fini(&err);
            fail(msg);
        }
        zip_error_fini(&err);
        const zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            fail("cannot add " + e.name + ": " + zip_strerror(za));
        }
        if (level != 0 && zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, level) != 0)
            fail("cannot compress " + e.name + ": " + zip_strerror(za));
    }
    // Sources are read here, when the archive is written.
    if (zip_close(za) != 0) fail("cannot write " + target + ": " + zip_strerror(za));
}

}  // namespace

void Util::PackZip(const std::string& source, const std::string& target) {
    std::error_code ec;
    fs::remove(target, ec);
    if (ec) throw FileError("PackZip: cannot delete " + target + ": " + ec.message());
    std::vector<Entry> files = ListFiles("PackZip", source);
    std::erase_if(files, [](const Entry& e) { return IsIgnoreFile(e.name); });
    WriteArchive("PackZip", target, files, 0);
}

void Util::ZipFolder(const std::string& targetDir, const std::string& zipFile) {
    std::vector<Entry> files = ListFiles("ZipFolder", targetDir);
    std::error_code ec;
    const fs::path self = fs::weakly_canonical(zipFile, ec);
    std::erase_if(files, [&](const Entry& e) {
        if (e.name.find("release.zip") != std::string::npos || e.name.find("develop.zip") != std::string::npos)
            return true;
        std::error_code ec2;
        return !self.empty() && fs::weakly_canonical(e.file, ec2) == self;
    });
    WriteArchive("ZipFolder", zipFile, files, 6);
}

}  // namespace rook
