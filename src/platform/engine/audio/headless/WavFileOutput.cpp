#include "platform/engine/audio/headless/WavFileOutput.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// A RIFF size field is 32 bits; past this the file stops growing (about six hours of mix).
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void PutLe(std::string& out, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Header(std::uint32_t dataBytes) {
    std::string h = "RIFF";
    PutLe(h, dataBytes + 36, 4);
    h += "WAVEfmt ";
    PutLe(h, 16, 4);
    PutLe(h, 1, 2);  // PCM
    PutLe(h, 2, 2);
    PutLe(h, AudioMixer::kMixRate, 4);
    PutLe(h, AudioMixer::kMixRate * 4, 4);
    PutLe(h, 4, 2);
    PutLe(h, 16, 2);
    h += "data";
    PutLe(h, dataBytes, 4);
    return h;
}

}  // namespace

std::unique_ptr<WavFileOutput> WavFileOutput::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        error = "cannot create " + part + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string header = Header(0);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        error = "cannot write " + part + ": " + std::strerror(errno);
        std::fclose(file);
        std::remove(part.c_str());
        return nullptr;
    }
    return std::unique_ptr<WavFileOutput>(new WavFileOutput(path, file));
}

WavFileOutput::WavFileOutput(std::string path, std::FILE* file)
    : path_(std::move(path)), partPath_(path_ + ".part"), file_(file) {}

WavFileOutput::~WavFileOutput() {
    // Not closed: the run did not end normally, and a half-written file is no result.
    if (file_) {
        std::fclose(file_);
        std::remove(partPath_.c_str());
    }
}

void WavFileOutput::Write(std::span<const float> stereo) {
    if (!file_ || failed_ || full_) return;
    std::vector<unsigned char> block;
    block.reserve(stereo.size() * 2);
    for (float s : stereo) {
        const float clamped = std::isfinite(s) ? (s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s)) : 0.0f;
        const auto v = static_cast<std::int16_t>(std::lrint(clamped * 32767.0f));
        block.push_back(static_cast<unsigned char>(v & 0xFF));
        block.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    if (dataBytes_ + block.size() > kMaxDataBytes) {
        full_ = true;
        Console::Warning("audio out " + path_ + ": the WAV file is full (4 GiB); the rest of the mix is not written");
        return;
    }
    if (std::fwrite(block.data(), 1, block.size(), file_) != block.size()) {
        failed_ = true;
        Console::Error("audio out " + path_ + ": write failed: " + std::strerror(errno));
        return;
    }
    dataBytes_ += block.size();
}

bool WavFileOutput::Close(std::string& error) {
    if (!file_) {
        error = "audio out " + path_ + " is already closed";
        return false;
    }
    std::FILE* file = file_;
    file_ = nullptr;
    const std::string header = Header(static_cast<std::uint32_t>(dataBytes_));
    bool ok = !failed_ && std::fseek(file, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), file) == header.size() && std::fflush(file) == 0;
    if (std::fclose(file) != 0) ok = false;
    if (ok && AtomicFile::Flush(partPath_) != 0) ok = false;
    if (!ok) {
        error = "audio out " + path_ + ": the WAV file could not be completed";
        std::remove(partPath_.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partPath_, path_, ec);
    if (ec) {
        error = "audio out " + path_ + ": " + ec.message();
        std::remove(partPath_.c_str());
        return false;
    }
    return true;
}

}  // namespace rook::engine
