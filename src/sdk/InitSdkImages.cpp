// Images the facade hands on: avatars from the SDK's Base64 text, and the screenshot the Java
// layer shares.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/engine/device/Screen.h"
#include "platform/engine/time/Wait.h"
#include "platform/render/ImageWriter.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "resources/KResourceModule.h"
#include "sdk/InitSdk.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// The name becomes a file directly in the avatar folder, never a path.
void CheckImageName(const std::string& name) {
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
    if (!plain) throw std::invalid_argument("InitSdk.Base64ToImg: \"" + name + "\" is not a plain file name");
}


}  // namespace

std::string InitSdk::Base64ToImg(const std::string& data, const std::string& imgFileName) {
    CheckImageName(imgFileName);
    const std::string fileName = imgFileName + ".jpg";
    const std::string path = KResourceModule::DocumentPath() + "Avatar/" + fileName;
    Util::EnsureHaveDir(path);
    if (!convertedImg) convertedImg.emplace();
    if (!convertedImg->count(fileName)) {
        // Decoded and written before the name is remembered, so a failed write can be retried.
        Util::WriteFile(path, Util::FromBase64String(data), false);
        convertedImg->emplace(fileName, data);
    }
    return path;
}

void InitSdk::CaputureImage() {
    auto host = Instance();
    if (!host) {
        Log::Error("InitSdk.CaputureImage: there is no SDK object to take the screenshot");
        return;
    }
    host->StartCoroutine(host->CaptureRoutine());
}

engine::Routine InitSdk::CaptureRoutine() {
    co_await engine::WaitForEndOfFrame();
    const std::string png = ScreenPng();
    if (png.empty()) {
        Log::Error("InitSdk.CaputureImage: the screen of {0}x{1} cannot be encoded", engine::Screen::width(),
                   engine::Screen::height());
        co_return;
    }
    CallJava("SendScreenshotData", {android::JavaBytes(png.begin(), png.end())});
}

std::string InitSdk::ScreenPng() {
    if (engine::Screen::width() <= 0 || engine::Screen::height() <= 0) return "";
    // The screen as drawn now, read from the lower-left corner into 8-bit RGB.
    return render::ImageWriter::EncodePng(*render::Renderer::CaptureScreen(), false);
}

}  // namespace rook
