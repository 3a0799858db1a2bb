#pragma once
// The UI root: the top component, as large as the screen in design units. Its content scale
// maps a design resolution onto the screen by matching the width or the height.

#include <memory>

#include "platform/ui/GComponent.h"

namespace rook::ui {

enum class ScreenMatchMode { MatchWidthOrHeight = 0, MatchWidth = 1, MatchHeight = 2 };

class GRoot : public GComponent {
public:
    // Created on first use with the screen's size and a scale of 1.
    static std::shared_ptr<GRoot> inst();
    static bool exists();

    // Scale = screen width / design width (MatchWidth), screen height / design height
    // (MatchHeight), or the smaller of the two; the root then measures screen / scale. A design
    // size that is not positive is refused with an error and the scale kept.
    void SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode);
    // After the screen changed size: the root follows with the last setting.
    void ApplyContentScaleFactor();
    float contentScaleFactor() const { return scale_; }

    // Disposing the root also forgets it: the next inst() is a fresh root.
    void Dispose() override;

    GRoot();

private:
    int designWidth_ = 0, designHeight_ = 0;
    ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
    float scale_ = 1;
};

}  // namespace rook::ui
