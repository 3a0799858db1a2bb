#pragma once
// The scrolling view of a component: a view as large as the component over content that its
// owner measures. Positions are kept within 0 .. content - view on each axis and move at
// once: a headless client has no fingers to fling, so there is no inertia and an animated
// scroll lands where it would end. Every change of position raises onScroll.

#include <functional>

#include "platform/ui/EventListener.h"

namespace rook::ui {

class GComponent;
class GObject;

class ScrollPane {
public:
    explicit ScrollPane(GComponent& owner) : owner_(owner) {}
    ScrollPane(const ScrollPane&) = delete;
    ScrollPane& operator=(const ScrollPane&) = delete;

    GComponent& owner() const { return owner_; }

    float viewWidth() const;
    float viewHeight() const;
    float contentWidth() const { return contentWidth_; }
    float contentHeight() const { return contentHeight_; }
    // The owner's measure of what it holds; the position is kept within it.
    void SetContentSize(float width, float height);

    float posX() const { return posX_; }
    float posY() const { return posY_; }
    // `ani` is taken for scripts' sake: the move is immediate either way.
    void SetPosX(float value, bool ani = false);
    void SetPosY(float value, bool ani = false);
    // The position as a fraction of how far the axis scrolls; 0 on an axis that does not.
    float percX() const;
    float percY() const;
    void SetPercX(float value, bool ani = false);
    void SetPercY(float value, bool ani = false);
    void ScrollTop(bool ani = false) { SetPosY(0, ani); }
    void ScrollBottom(bool ani = false) { SetPosY(maxY(), ani); }
    void ScrollLeft(bool ani = false) { SetPosX(0, ani); }
    void ScrollRight(bool ani = false) { SetPosX(maxX(), ani); }
    bool isBottomMost() const { return posY_ >= maxY(); }
    bool isRightMost() const { return posX_ >= maxX(); }

    // Scrolls the least that shows the rectangle (content coordinates) whole, or as much of it
    // as the view holds from its top-left; `setFirst` puts it at the view's top-left instead.
    void ScrollToView(float x, float y, float width, float height, bool setFirst = false);
    // The same for a child of the owner; nothing for any other object.
    void ScrollToView(const GObject& object, bool ani = false, bool setFirst = false);

    // Keeps the position within the content after the view or the content changed size.
    void Refresh() { SetPos(posX_, posY_); }

    // Raised after every change of position.
    EventListener<> onScroll;
    // The owner's own hook, run before onScroll (a virtual list brings the items in view).
    void SetPositionHook(std::function<void()> hook) { hook_ = std::move(hook); }

private:
    float maxX() const;
    float maxY() const;
    void SetPos(float x, float y);

    GComponent& owner_;
    float contentWidth_ = 0, contentHeight_ = 0;
    float posX_ = 0, posY_ = 0;
    std::function<void()> hook_;
};

}  // namespace rook::ui
