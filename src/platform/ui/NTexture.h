#pragma once
// A texture as the UI holds it: an engine texture that loaders share. Disposing it lets go of
// the pixels without destroying the engine object, which may still be held elsewhere.

#include <memory>

#include "platform/engine/assets/Texture2D.h"

namespace rook::ui {

class NTexture {
public:
    explicit NTexture(std::shared_ptr<engine::Texture2D> texture) : texture_(std::move(texture)) {}

    const std::shared_ptr<engine::Texture2D>& nativeTexture() const { return texture_; }
    int width() const { return texture_ ? texture_->width() : 0; }
    int height() const { return texture_ ? texture_->height() : 0; }
    void Dispose() { texture_.reset(); }
    bool isDisposed() const { return !texture_; }

private:
    std::shared_ptr<engine::Texture2D> texture_;
};

}  // namespace rook::ui
