#pragma once
// Chat-style markup to the rich-text form of the UI's text: [b] [i] [u], [color=#rrggbb],
// [size=N], [url=...] (or [url]address[/url]) and [img]ui://...[/img] become <b> <i> <u>,
// <font color="..."> and <font size="...">, <a href="..."> and <img src="..."/>. Plain text is
// escaped (&amp; &lt; &gt;, and &quot; inside values), so a player's text never turns into a
// tag. A tag that is unknown, has a bad value or closes nothing open stays as text; tags left
// open are closed at the end, and closing an outer tag closes those inside it first, so the
// result is always well formed. docs/engine.md, "Markup".

#include <string>
#include <string_view>

namespace rook::ui {

class UBBParser {
public:
    // Deeper tags stay as text.
    static constexpr int kMaxDepth = 32;

    std::string Parse(std::string_view text) const;
};

}  // namespace rook::ui
