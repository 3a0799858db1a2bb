#pragma once
// The pictures of the UI's image items: an image item's "file" is read through the loader the
// shell installs (it serves the built-in resources, beside the package descriptions), decoded
// once and kept (the images of an atlas share it). A file that is missing, too large or does not decode is reported once and the
// item shows nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rook::engine {
class Texture2D;
}

namespace rook::ui {
struct PackageItem;
}

namespace rook::render {

class UIImages {
public:
    static constexpr std::size_t kMaxFileBytes = 32u << 20;

    // The bytes of the resource `file`, or nothing when there is none.
    using Loader = std::function<std::optional<std::string>(const std::string& file)>;
    static void SetLoader(Loader loader);

    // The picture of an image item; null for other items and for pictures that cannot be had.
    static std::shared_ptr<engine::Texture2D> Get(const ui::PackageItem& item);
    // Forgets the pictures and the reports (the loader stays).
    static void Clear();
};

}  // namespace rook::render
