#pragma once
// Draws a tree of UI objects: components (their children in order, clipped to the component),
// images of image items (their rectangle of an atlas, nine-slice, filled in part), loaders
// (their texture stretched to the loader, or their component), text fields with real glyphs
// (the toolkit's emoji as their pictures), progress bars (their bar child, whose width the bar
// sets) and lists (their items moved by the scroll position, clipped to the list like any
// component).
// Invisible objects are skipped and alpha multiplies down the tree. Graphs and groups have no
// picture. Positions are design units, scaled to pixels by `scale`.

#include "platform/engine/math/Color.h"

namespace rook::ui {
class GObject;
}

namespace rook::render {

class Canvas;

class UIPainter {
public:
    // Design units a text field's glyphs are high when the field is taller; a lower field
    // takes its own height.
    static constexpr float kDefaultFontSize = 24.0f;
    static constexpr int kMaxDepth = 64;
    static engine::Color TextColor() { return {1, 1, 1, 1}; }

    // `object` with its top-left corner at (left, top), pixels from the target's top left.
    static void Paint(Canvas& canvas, const ui::GObject& object, float left, float top, float scale, float alpha = 1);
};

}  // namespace rook::render
