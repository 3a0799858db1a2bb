#pragma once
// The UI root: the top component, as large as the screen in design units. Its content scale
// maps a design resolution onto the screen by matching the width or the height.

#include <memory>

#include "platform/ui/GComponent.h"

namespace rook::ui {

enum class ScreenMatchMode { MatchWidthOrHeight = 0, MatchWidth = 1, MatchHeight = 2 };

class Window;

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

    // The window manager. ShowWindow puts the window on top, initialises it the first time and
    // runs its show animation (only the first: a window that shows already is brought to the
    // front). HideWindow runs the hide animation; HideWindowImmediately takes it off the root
    // and tells it so. Both do nothing for a window that is not on the root.
    void ShowWindow(const std::shared_ptr<Window>& window);
    void HideWindow(const std::shared_ptr<Window>& window);
    void HideWindowImmediately(const std::shared_ptr<Window>& window);
    // The topmost showing window, or null.
    std::shared_ptr<Window> GetTopWindow() const;
    // Hides every showing window at once.
    void CloseAllWindows();

    // Disposing the root also forgets it: the next inst() is a fresh root.
    void Dispose() override;

    GRoot();

private:
    int designWidth_ = 0, designHeight_ = 0;
    ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
    float scale_ = 1;
};

}  // namespace rook::ui
