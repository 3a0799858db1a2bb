#pragma once
// Shared by the bundle tests: a temporary folder, a writer that zips entries with libzip
// behind a prefix as the content build does, and small real media files (PNG, JPEG, WAV, Ogg).

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/math/Color.h"
#include "testing/EngineTest.h"

namespace rook::engine {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rook-bundle-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : throw std::runtime_error("mkdtemp failed");
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A zip archive built entry by entry, in memory.
class ZipWriter {
public:
    ZipWriter& Add(std::string name, std::string bytes, bool stored = false) {
        entries_.push_back({std::move(name), std::move(bytes), stored});
        return *this;
    }
    ZipWriter& Comment(std::string comment) {
        comment_ = std::move(comment);
        return *this;
    }

    std::string Zip() const {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_source_keep(buffer);
        zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
        for (const auto& e : entries_) {
            zip_source_t* data = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
            zip_int64_t index = zip_file_add(zip, e.name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     0);
        }
        if (!comment_.empty())
            zip_set_archive_comment(zip, comment_.data(), static_cast<zip_uint16_t>(comment_.size()));
        EXPECT_EQ(zip_close(zip), 0) << zip_strerror(zip);
        std::string out;
        if (zip_source_open(buffer) == 0) {
            zip_source_seek(buffer, 0, SEEK_END);
            out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
            zip_source_seek(buffer, 0, SEEK_SET);
            zip_source_read(buffer, out.data(), out.size());
            zip_source_close(buffer);
        }
        zip_source_free(buffer);
        zip_error_fini(&error);
        return out;
    }
    // The bundle file: `prefix`, then the archive.
    std::string Bundle(std::string_view prefix) const { return std::string(prefix) + Zip(); }
    void Write(const std::string& path, std::string_view prefix = {}) const { WriteFile(path, Bundle(prefix)); }
    // The archive loaded as a bundle from memory.
    std::shared_ptr<AssetBundle> Load() const { return AssetBundle::LoadFromMemory(Zip()); }

private:
    struct Entry {
        std::string name;
        std::string bytes;
        bool stored;
    };
    std::vector<Entry> entries_;
    std::string comment_;
};

// `pixels` row by row from the top, as image files store them.
inline std::string EncodeImage(int width, int height, const std::vector<Color32>& pixels, bool jpeg) {
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (jpeg) {
        stbi_write_jpg_to_func(append, &out, width, height, 4, pixels.data(), 95);
    } else {
        stbi_write_png_to_func(append, &out, width, height, 4, pixels.data(), width * 4);
    }
    return out;
}

inline std::string SolidPng(int width, int height, Color32 color = {255, 0, 0, 255}) {
    return EncodeImage(width, height, std::vector<Color32>(static_cast<std::size_t>(width * height), color), false);
}

inline void PutLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(i < 8 ? static_cast<char>((value >> (8 * i)) & 0xFF) : '\0');
}

// 16-bit PCM of silence.
inline std::string Wav(int channels, int frequency, std::uint32_t samples) {
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const std::uint32_t dataBytes = samples * blockAlign;
    std::string w = "RIFF";
    PutLE(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    PutLE(w, 16, 4);
    PutLE(w, 1, 2);  // PCM
    PutLE(w, static_cast<std::uint64_t>(channels), 2);
    PutLE(w, static_cast<std::uint64_t>(frequency), 4);
    PutLE(w, static_cast<std::uint64_t>(frequency) * blockAlign, 4);
    PutLE(w, blockAlign, 2);
    PutLE(w, 16, 2);
    w += "data";
    PutLE(w, dataBytes, 4);
    w.append(dataBytes, '\0');
    return w;
}

// One Ogg page holding `packet` whole.
inline std::string OggPage(std::uint64_t granule, std::uint32_t serial, std::uint32_t sequence, int headerType,
                           std::string_view packet) {
    std::string page = "OggS";
    page.push_back('\0');
    page.push_back(static_cast<char>(headerType));
    PutLE(page, granule, 8);
    PutLE(page, serial, 4);
    PutLE(page, sequence, 4);
    PutLE(page, 0, 4);  // checksum: not checked by the reader
    std::size_t rest = packet.size();
    std::string lacing;
    do {
        std::size_t n = std::min<std::size_t>(rest, 255);
        lacing.push_back(static_cast<char>(n));
        rest -= n;
        if (n < 255) break;
    } while (true);
    page.push_back(static_cast<char>(lacing.size()));
    page += lacing;
    page += packet;
    return page;
}

// A Vorbis stream's framing: the identification header, a filler page, and a last page whose
// granule position is the length in samples.
inline std::string Ogg(int channels, int frequency, std::uint64_t samples) {
    std::string id = "\x01vorbis";
    PutLE(id, 0, 4);
    id.push_back(static_cast<char>(channels));
    PutLE(id, static_cast<std::uint64_t>(frequency), 4);
    PutLE(id, 0, 12);
    id.push_back(static_cast<char>(0xB8));
    id.push_back(1);
    return OggPage(0, 77, 0, 2, id) + OggPage(samples / 2, 77, 1, 0, std::string(300, 'x')) +
           OggPage(samples, 77, 2, 4, std::string(40, 'y'));
}

// Bundle tests: a fresh engine world, a temporary folder, and no bundle left loaded after.
class BundleTest : public EngineTest {
protected:
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        EngineTest::TearDown();
    }

    TempDir dir;
};

}  // namespace rook::engine
