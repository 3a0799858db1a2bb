#pragma once
// Which asset type a bundle entry holds, by the extension of its name, and which entries
// answer a request for a type. The table is in docs/formats.md.

#include <string_view>

namespace rook::engine {

class AssetFormats {
public:
    // Any asset type: LoadAsset(name, "Object").
    static constexpr std::string_view kAnyType = "Object";

    // The type of an entry with that extension (lower case, without the dot); "" when such an
    // entry is not an asset.
    static std::string_view TypeOfExtension(std::string_view extension);
    // The type name as the table holds it (a view that lives for the whole program), for a
    // name LoadAsset knows (kAnyType included); "" for any other.
    static std::string_view Canonical(std::string_view typeName);
    // Whether an entry holding `entryType` answers a request for `requested`: the same type,
    // any type, or a sprite asked of an image.
    static bool Serves(std::string_view requested, std::string_view entryType);
};

}  // namespace rook::engine
