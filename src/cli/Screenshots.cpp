#include "cli/Screenshots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/time/Time.h"
#include "platform/render/ImageWriter.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "util/Log.h"

namespace rook::cli {
namespace {

bool IsJpeg(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

Screenshots::Screenshots(const std::vector<std::string>& files, const std::vector<double>& times) {
    if (times.size() > files.size())
        throw std::invalid_argument("--at: " + std::to_string(times.size()) + " times for " +
                                    std::to_string(files.size()) + " --screenshot files");
    for (std::size_t i = 0; i < files.size(); ++i) {
        Shot shot{files[i], std::nullopt, false};
        if (files[i].empty()) throw std::invalid_argument("--screenshot: the file name is empty");
        const auto folder = std::filesystem::absolute(files[i]).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            throw std::invalid_argument("--screenshot: the folder " + folder.string() + " does not exist");
        if (i < times.size()) {
            if (!std::isfinite(times[i]) || times[i] < 0)
                throw std::invalid_argument("--at: " + std::to_string(times[i]) + " is not a time in seconds from the start");
            shot.at = times[i];
        }
        shots_.push_back(std::move(shot));
    }
}

bool Screenshots::Write(const std::string& file) {
    auto screen = render::Renderer::CaptureScreen();
    const std::string bytes = IsJpeg(file) ? render::ImageWriter::EncodeJpg(*screen) : render::ImageWriter::EncodePng(*screen);
    if (bytes.empty()) {
        Log::Error("rook run: the screenshot {0} cannot be encoded", file);
        return false;
    }
    try {
        engine::AtomicFile::Write(file, bytes);
    } catch (const std::exception& e) {
        Log::Error("rook run: cannot write the screenshot {0}: {1}", file, e.what());
        return false;
    }
    Log::Info("rook run: wrote screenshot {0} ({1}x{2}) at {3:0.00}s", file, screen->width(), screen->height(),
              engine::Time::timeAsDouble());
    return true;
}

void Screenshots::Tick(double gameSeconds) {
    for (auto& shot : shots_) {
        if (shot.taken || !shot.at || *shot.at > gameSeconds) continue;
        shot.taken = true;
        ok_ = Write(shot.file) && ok_;
    }
}

bool Screenshots::Finish() {
    for (auto& shot : shots_) {
        if (shot.taken) continue;
        shot.taken = true;
        ok_ = Write(shot.file) && ok_;
    }
    return ok_;
}

}  // namespace rook::cli
