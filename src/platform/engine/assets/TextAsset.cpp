#include "platform/engine/assets/TextAsset.h"

#include <utility>

namespace rook::engine {

TextAsset::TextAsset(std::string bytes, std::string name) : Object(std::move(name)), bytes_(std::move(bytes)) {}

std::string TextAsset::text() const {
    CheckAlive();
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::string_view b = bytes_;
    if (b.starts_with(bom)) b.remove_prefix(bom.size());
    return std::string(b);
}

const std::string& TextAsset::bytes() const {
    CheckAlive();
    return bytes_;
}

// An unloaded asset gives its memory back even while handles keep the object.
void TextAsset::DestroyNow() {
    std::string().swap(bytes_);
    MarkDestroyed();
}

}  // namespace rook::engine
