// File and folder operations. Paths are used as given (relative to the working folder when not
// absolute); failures raise FileError naming the path.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Reason() { return std::strerror(errno); }

void WriteAll(const std::string& op, const std::string& path, std::string_view bytes) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw FileError(op + ": cannot write " + path + ": it is a folder");
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw FileError(op + ": cannot write " + path + ": " + Reason());
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
        throw FileError(op + ": cannot write " + path + ": " + Reason());
    if (std::fclose(f.release()) != 0) throw FileError(op + ": cannot write " + path + ": " + Reason());
}

std::string ReadAll(const std::string& op, const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw FileError(op + ": cannot read " + path + ": it is a folder");
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(path.c_str(), "rb"));
    if (!f) throw FileError(op + ": cannot read " + path + ": " + Reason());
    std::string out;
    char buf[64 * 1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    if (std::ferror(f.get())) throw FileError(op + ": cannot read " + path + ": " + Reason());
    return out;
}

bool Ignored(const std::string& fileName, const std::vector<std::string>& ignores) {
    for (const auto& text : ignores)
        if (fileName.find(text) != std::string::npos) return true;
    return false;
}

void CopyTree(const fs::path& src, const fs::path& dst, const std::vector<std::string>& ignores) {
    // List before creating the destination, so a destination inside the source is not copied
    // into itself.
    std::vector<fs::path> files, dirs;
    std::error_code ec;
    for (fs::directory_iterator it(src, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        (it->is_directory(ec) ? dirs : files).push_back(it->path());
    if (ec) throw FileError("DirectoryCopy: cannot list " + src.string() + ": " + ec.message());
    fs::create_directories(dst, ec);
    if (ec) throw FileError("DirectoryCopy: cannot create " + dst.string() + ": " + ec.message());
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        if (Ignored(name, ignores)) continue;
        fs::copy_file(file, dst / name, fs::copy_options::overwrite_existing, ec);
        if (ec) throw FileError("DirectoryCopy: cannot copy " + file.string() + " to " + (dst / name).string() + ": " + ec.message());
    }
    for (const auto& dir : dirs) CopyTree(dir, dst / dir.filename(), ignores);
}

}  // namespace

void Util::EnsureHaveDir(const std::string& path) {
    const fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) return;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    fs::create_directories(dir, ec);
    if (ec) throw FileError("EnsureHaveDir: cannot create " + dir.string() + ": " + ec.message());
}

void Util::WriteFile(const std::string& path, std::string_view bytes, bool compress) {
    EnsureHaveDir(path);
    if (compress) WriteAll("WriteFile", path, Zip(bytes));
    else WriteAll("WriteFile", path, bytes);
}

void Util::WriteTextFile(const std::string& path, std::string_view content, bool compress) {
    EnsureHaveDir(path);
    if (compress) WriteAll("WriteTextFile", path, Zip(content));
    else WriteAll("WriteTextFile", path, content);
}

void Util::DeleteFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st) || fs::is_directory(st)) return;
    fs::remove(path, ec);
    if (ec) throw FileError("DeleteFile: cannot delete " + path + ": " + ec.message());
}

void Util::DeleteDir(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    fs::remove_all(path, ec);
    if (ec) throw FileError("DeleteDir: cannot delete " + path + ": " + ec.message());
}

void Util::DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName,
                         const std::vector<std::string>& ignores) {
    std::error_code ec;
    if (!fs::is_directory(sourceDirName, ec))
        throw FileError("Source directory does not exist or could not be found: " + sourceDirName);
    CopyTree(sourceDirName, destDirName, ignores);
}

bool Util::IsIgnoreFile(std::string_view path) {
    if (path.starts_with('.')) return true;
    for (std::string_view mark : {".idea", ".meta", ".vscode", ".rb", ".iml"})
        if (path.find(mark) != std::string_view::npos) return true;
    // Hidden, as the platform marks it: the file name starts with ".".
    const size_t slash = path.rfind('/');
    return slash != std::string_view::npos && path.substr(slash + 1).starts_with('.');
}

int64_t Util::fileSize(const std::string& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) throw FileError("fileSize: cannot read the size of " + file + ": " + ec.message());
    return static_cast<int64_t>(size);
}

std::string Util::GetFileText(const std::string& path) {
    std::string text = ReadAll("GetFileText", path);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return Utf8::Sanitize(text);
}

}  // namespace rook
