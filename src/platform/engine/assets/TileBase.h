#pragma once
// A tile: what one cell of a tile map shows. Tiles are assets (".tile", docs/formats.md) that
// many cells share; a tile map keeps handles, not copies.

#include <string>
#include <string_view>

#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class TileBase final : public Object {
public:
    static constexpr std::string_view kTypeName = "TileBase";

    explicit TileBase(std::string name = "", Color color = {1, 1, 1, 1});

    std::string_view TypeName() const override { return kTypeName; }

    Color color() const;
    void SetColor(const Color& color);

    // From a ".tile" description: {"color": [r, g, b, a]}. Null, with an error, when the text
    // is not a JSON object.
    static std::shared_ptr<TileBase> FromJson(std::string_view bytes, const std::string& name);

private:
    Color color_;
};

}  // namespace rook::engine
