#pragma once
// Saves a picture of one UI component as a JPEG in the document root, one a player a day: the
// component is put in painting mode, drawn into its own texture one frame later, copied into
// an RGB texture, encoded and written, and painting mode is left again.

#include <memory>
#include <string>

#include "platform/engine/scene/Behaviour.h"

namespace rook::ui {
class GObject;
}

namespace rook {

class UIScreenShot final : public engine::Behaviour {
    ROOK_COMPONENT(UIScreenShot)

public:
    // The requester id the capture puts the component in painting mode with.
    static constexpr int kPaintingRequester = 1024;

    // The path of today's picture of `roleId`, at once. When no file is there yet, the capture
    // of `gObject` starts and writes it a frame later; an existing file is left as it is.
    std::string ScreenShot(int roleId, const std::shared_ptr<ui::GObject>& gObject);

private:
    engine::Routine Capture(std::shared_ptr<ui::GObject> object, std::string path);

    std::string _mPath;
};

}  // namespace rook
