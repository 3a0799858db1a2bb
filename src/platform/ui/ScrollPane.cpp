/*
 * Computes a component's scroll position and keeps it inside the content. The setters, fractions
 * and ScrollToView work out a target and hand it to SetPos, which clamps, stores and then
 * notifies. The view size is read from the owner on demand, so Refresh must run after the owner is
 * resized.
 */
#include "platform/ui/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GComponent.h"

namespace rook::ui {
namespace {

// A NaN would slip through clamp and stick, so the setters swap it for a usable value first.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

float ScrollPane::viewWidth() const { return owner_.width(); }

float ScrollPane::viewHeight() const { return owner_.height(); }

float ScrollPane::maxX() const { return std::max(0.0f, contentWidth_ - viewWidth()); }

float ScrollPane::maxY() const { return std::max(0.0f, contentHeight_ - viewHeight()); }

void ScrollPane::SetContentSize(float width, float height) {
    contentWidth_ = std::max(0.0f, Finite(width, 0));
    contentHeight_ = std::max(0.0f, Finite(height, 0));
    Refresh();
}

void ScrollPane::SetPosX(float value, bool /*ani*/) { SetPos(Finite(value, posX_), posY_); }

void ScrollPane::SetPosY(float value, bool /*ani*/) { SetPos(posX_, Finite(value, posY_)); }

float ScrollPane::percX() const { return maxX() > 0 ? posX_ / maxX() : 0; }

// Guards the division when the content fits the view.
float ScrollPane::percY() const { return maxY() > 0 ? posY_ / maxY() : 0; }

void ScrollPane::SetPercX(float value, bool ani) { SetPosX(std::clamp(Finite(value, 0), 0.0f, 1.0f) * maxX(), ani); }

void ScrollPane::SetPercY(float value, bool ani) { SetPosY(std::clamp(Finite(value, 0), 0.0f, 1.0f) * maxY(), ani); }

void ScrollPane::ScrollToView(float x, float y, float width, float height, bool setFirst) {
    float px = posX_, py = posY_;
    if (setFirst) {
        px = x;
        py = y;
    } else {
        // Past the far edge: bring the far edge in, unless that would hide the near one.
        if (x + width > px + viewWidth()) px = x + width - viewWidth();
        // Tested last so the near edge wins: a 200 wide item at 50 in a 100 wide view gives 150,
        // then 50.
        if (x < px) px = x;
        if (y + height > py + viewHeight()) py = y + height - viewHeight();
        if (y < py) py = y;
    }
    SetPos(px, py);
}

void ScrollPane::ScrollToView(const GObject& object, bool /*ani*/, bool setFirst) {
    if (object.parent().get() != &owner_) return;
    ScrollToView(object.x(), object.y(), object.width(), object.height(), setFirst);
}

void ScrollPane::SetPos(float x, float y) {
    x = std::clamp(x, 0.0f, maxX());
    y = std::clamp(y, 0.0f, maxY());
    // Stops here when nothing moved, so listeners that set the same position again do not loop.
    if (x == posX_ && y == posY_) return;
    posX_ = x;
    posY_ = y;
    if (hook_) hook_();
    onScroll.Call();
}

}  // namespace rook::ui
