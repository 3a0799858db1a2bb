#pragma once
// A dynamic font: glyphs come from a font file or a system font at run time. Headless, it is
// its name and the bytes of its file ("" for a system font).

#include <string>

namespace rook::ui {

class DynamicFont {
public:
    explicit DynamicFont(std::string name, std::string data = {}) : name_(std::move(name)), data_(std::move(data)) {}

    // The name the font was made with; registering it may give it another.
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& data() const { return data_; }
    bool isSystemFont() const { return data_.empty(); }

private:
    std::string name_;
    std::string data_;
};

}  // namespace rook::ui
