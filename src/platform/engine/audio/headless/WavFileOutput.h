#pragma once
// Writes the mix as a 16-bit PCM stereo WAV at the mixer's rate. Blocks stream into a file
// beside the target ("<path>.part"); Close patches the header's sizes, flushes the file to disk
// and renames it onto the target, so the target is only ever a complete file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine/audio/AudioOutput.h"

namespace rook::engine {

class WavFileOutput final : public AudioOutput {
public:
    // Null with `error` when the file cannot be created.
    static std::unique_ptr<WavFileOutput> Open(const std::string& path, std::string& error);
    ~WavFileOutput() override;

    void Write(std::span<const float> stereo) override;
    bool Close(std::string& error) override;

    std::uint64_t framesWritten() const { return dataBytes_ / 4; }

private:
    WavFileOutput(std::string path, std::FILE* file);

    std::string path_;
    std::string partPath_;
    std::FILE* file_;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
    bool full_ = false;
};

}  // namespace rook::engine
