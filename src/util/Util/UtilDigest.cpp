// MD5 digests (OpenSSL EVP), the path cache, and the bundle name hash.

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "util/Util/Util.h"

namespace rook {
namespace {

// 64 KiB reads: few enough system calls, and a block that stays in cache between the copy
// from the page cache and the digest. Blocks from 128 KiB up measured about 18% slower
// (bench/md5.sh).
constexpr size_t kFileBlock = 64 * 1024;

std::string Hex(const unsigned char* digest, unsigned n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(2 * n, '0');
    for (unsigned i = 0; i < n; ++i) {
        s[2 * i] = kDigits[digest[i] >> 4];
        s[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return s;
}

struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string DigestOfFile(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw std::runtime_error(file + " is a folder, not a file");
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(file.c_str(), "rb"));
    if (!f) throw std::runtime_error("cannot open " + file + ": " + std::strerror(errno));
    std::setvbuf(f.get(), nullptr, _IONBF, 0);  // blocks go straight from the file to the digest
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 is not available");
    std::vector<unsigned char> block(kFileBlock);
    for (;;) {
        const size_t n = std::fread(block.data(), 1, block.size(), f.get());
        if (n > 0 && EVP_DigestUpdate(ctx.get(), block.data(), n) != 1) throw std::runtime_error("MD5 update failed");
        if (n < block.size()) {
            if (std::ferror(f.get())) throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) throw std::runtime_error("MD5 final failed");
    return Hex(digest, len);
}

}  // namespace

std::string Util::MD5ForBytes(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr) != 1)
        throw UtilError("MD5ForBytes: MD5 is not available");
    return Hex(digest, len);
}

std::string Util::md5(std::string_view source) { return MD5ForBytes(source); }

std::string Util::MD5Path(const std::string& source) {
    if (auto it = cachedMD5.find(source); it != cachedMD5.end()) return it->second;
    std::string digest = md5(source);
    cachedMD5.emplace(source, digest);
    md5ToPath[digest] = source;
    return digest;
}

std::string Util::MD5ToPath(const std::string& md5) {
    auto it = md5ToPath.find(md5);
    return it == md5ToPath.end() ? md5 : it->second;
}

std::string Util::md5file(const std::string& file) {
    try {
        return DigestOfFile(file);
    } catch (const std::exception& e) {
        throw FileError(std::string("md5file() fail, error:") + e.what());
    }
}

int32_t Util::ComputeHash(std::string_view data) {
    // Unsigned arithmetic wraps as the two's-complement original does; right shifts go
    // through int32_t to keep the sign.
    uint32_t h = 2166136261u;
    for (unsigned char b : data) h = (h ^ b) * 16777619u;
    const auto sar = [](uint32_t v, int n) { return static_cast<uint32_t>(static_cast<int32_t>(v) >> n); };
    h += h << 13;
    h ^= sar(h, 7);
    h += h << 3;
    h ^= sar(h, 17);
    h += h << 5;
    return static_cast<int32_t>(h);
}

}  // namespace rook
