#pragma once
// Text or binary data shipped in a bundle (".txt", ".bytes", ".json", ...): the shell reads
// configuration, language texts and Lua chunks this way.

#include <string>
#include <string_view>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

class TextAsset final : public Object {
public:
    static constexpr std::string_view kTypeName = "TextAsset";

    explicit TextAsset(std::string bytes, std::string name = "");

    std::string_view TypeName() const override { return kTypeName; }

    // The bytes as UTF-8 text, without a leading byte-order mark.
    std::string text() const;
    // The bytes exactly as stored.
    const std::string& bytes() const;

protected:
    void DestroyNow() override;

private:
    std::string bytes_;
};

}  // namespace rook::engine
