#include "lua/bind/modules/SqliteRootVfs.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

namespace rook::lua::sqlite {

namespace {

namespace fs = std::filesystem;

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, RootVfs*>& Registered() {
    static std::map<std::string, RootVfs*> registered;
    return registered;
}

fs::path Utf8Path(std::string_view text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Utf8Text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// The delegating entries: SQLite hands them our VFS; the default one does the work.
sqlite3_vfs* Base(sqlite3_vfs* vfs) { return static_cast<RootVfs*>(vfs->pAppData)->base(); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    return Base(vfs)->xOpen(Base(vfs), name, file, flags, outFlags);
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return Base(vfs)->xDelete(Base(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) { return Base(vfs)->xAccess(Base(vfs), name, flags, out); }
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xDlOpen(Base(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { Base(vfs)->xDlError(Base(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) { return Base(vfs)->xDlSym(Base(vfs), handle, symbol); }
void DlClose(sqlite3_vfs* vfs, void* handle) { Base(vfs)->xDlClose(Base(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xRandomness(Base(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int micros) { return Base(vfs)->xSleep(Base(vfs), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Base(vfs)->xCurrentTime(Base(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xGetLastError(Base(vfs), size, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return Base(vfs)->xCurrentTimeInt64(Base(vfs), out); }
int SetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return Base(vfs)->xSetSystemCall(Base(vfs), name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xGetSystemCall(Base(vfs), name); }
const char* NextSystemCall(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xNextSystemCall(Base(vfs), name); }

}  // namespace

std::optional<std::string> ResolveBelowRoot(const std::string& root, const char* name) {
    const fs::path path = Utf8Path(name);
    if (path.has_root_name() || path.has_root_directory()) return std::string(name);
    fs::path base = Utf8Path(root).lexically_normal();
    if (!base.has_filename() && base.has_relative_path()) base = base.parent_path();  // "doc/" -> "doc"
    const fs::path joined = (base / path).lexically_normal();
    const fs::path below = joined.lexically_relative(base);
    if (below.empty() || *below.begin() == "..") return std::nullopt;
    return Utf8Text(joined);
}

RootVfs::RootVfs(sqlite3_vfs* base, std::string root, std::string name)
    : base_(base), root_(std::move(root)), name_(std::move(name)) {
    // A version-3 VFS at most, and never more than the default one offers.
    vfs_.iVersion = base->iVersion < 3 ? base->iVersion : 3;
    vfs_.szOsFile = base->szOsFile;
    vfs_.mxPathname = base->mxPathname;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xDlOpen = DlOpen;
    vfs_.xDlError = DlError;
    vfs_.xDlSym = DlSym;
    vfs_.xDlClose = DlClose;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = GetLastError;
    if (vfs_.iVersion >= 2) vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
    if (vfs_.iVersion >= 3) {
        vfs_.xSetSystemCall = SetSystemCall;
        vfs_.xGetSystemCall = GetSystemCall;
        vfs_.xNextSystemCall = NextSystemCall;
    }
}

int RootVfs::FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    const auto* self = static_cast<const RootVfs*>(vfs->pAppData);
    try {
        const std::optional<std::string> resolved = ResolveBelowRoot(self->root_, name);
        if (!resolved) return SQLITE_CANTOPEN;
        return self->base_->xFullPathname(self->base_, resolved->c_str(), size, out);
    } catch (...) {
        return SQLITE_NOMEM;  // the path library could not allocate
    }
}

RootVfs* RootVfs::Acquire(const std::string& root) {
    std::lock_guard guard(Lock());
    auto& registered = Registered();
    auto found = registered.find(root);
    if (found == registered.end()) {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base) return nullptr;
        static unsigned counter = 0;
        auto* vfs = new RootVfs(base, root, "rook-root-" + std::to_string(++counter));
        if (sqlite3_vfs_register(&vfs->vfs_, 0) != SQLITE_OK) {
            delete vfs;
            return nullptr;
        }
        found = registered.emplace(root, vfs).first;
    }
    ++found->second->users_;
    return found->second;
}

void RootVfs::Release(RootVfs* vfs) {
    if (!vfs) return;
    std::lock_guard guard(Lock());
    if (--vfs->users_ > 0) return;
    sqlite3_vfs_unregister(&vfs->vfs_);
    Registered().erase(vfs->root_);
    delete vfs;
}

}  // namespace rook::lua::sqlite
