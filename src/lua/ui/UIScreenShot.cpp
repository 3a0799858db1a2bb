/*
 * Answers a request for today's picture with its path straight away and produces the file in a
 * coroutine. ScreenShot builds the path and starts Capture only if no file exists there; Capture
 * holds the component in painting mode across one frame, then reads its texture, encodes it and
 * writes it. Failures are logged and not returned, so a caller can hold a path at which no file
 * ever appears.
 */
#include "lua/ui/UIScreenShot.h"

#include <filesystem>

#include "lua/ui/ScreenShotPath.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/render/ImageWriter.h"
#include "platform/render/PaintingMode.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/GObject.h"
#include "resources/KResourceModule.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(UIScreenShot);

std::string UIScreenShot::ScreenShot(int roleId, const std::shared_ptr<ui::GObject>& gObject) {
    _mPath = KResourceModule::DocumentPath() + uicapture::TodaysScreenShotFileName(roleId);
    std::error_code ec;
    // With an error code exists() does not throw; a failed check counts as no file, and the
    // capture goes ahead.
    if (std::filesystem::exists(_mPath, ec)) return _mPath;
    // Checked after the file, so a picture already taken is found even without a component.
    if (!gObject || gObject->isDisposed()) {
        Log::Error("UIScreenShot.ScreenShot: there is no component to take a picture of for {0}", _mPath);
        return _mPath;
    }
    // The routine keeps its own path: a second request in the same frame must not redirect it.
    StartCoroutine(Capture(gObject, _mPath));
    return _mPath;
}

// Both parameters are taken by value: the coroutine outlives the call, and references could dangle
// or change by the time it resumes.
engine::Routine UIScreenShot::Capture(std::shared_ptr<ui::GObject> object, std::string path) {
    render::PaintingMode::Enter(object, kPaintingRequester);
    // Left however the routine ends, stopped with its host included.
    struct Leave {
        std::shared_ptr<ui::GObject> object;
        ~Leave() { render::PaintingMode::Leave(object, kPaintingRequester); }
    } leave{object};
    // The texture is drawn in the course of a frame, so it can be read only after this wait.
    co_await engine::WaitForNextFrame();
    auto painted = render::PaintingMode::Texture(*object);
    if (!painted) {
        Log::Error("UIScreenShot: the component was disposed before its picture {0} was taken", path);
        co_return;
    }
    // A 24-bit copy: the picture has no alpha.
    auto rgb = painted->ToTexture2D(false);
    const std::string jpg = render::ImageWriter::EncodeJpg(rgb->width(), rgb->height(), rgb->GetPixels32());
    // An empty result means the encoder failed; returning here keeps an empty file from passing
    // for today's picture.
    if (jpg.empty()) {
        Log::Error("UIScreenShot: the picture {0} of {1}x{2} cannot be encoded", path, rgb->width(), rgb->height());
        co_return;
    }
    // A failed write ends as a log line and does not escape the coroutine; painting mode is left
    // either way.
    try {
        engine::AtomicFile::Write(path, jpg);
    } catch (const std::exception& e) {
        Log::Error("UIScreenShot: cannot write {0}: {1}", path, e.what());
    }
}

}  // namespace rook
