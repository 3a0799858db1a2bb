#pragma once
// A dynamic font: glyphs come from a font file or a system font at run time. Headless, it is
// its name and the bytes of its file ("" for a system font).

#include <filesystem>
#include <memory>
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

    // A font of the device's, by its system name ("DejaVu Sans"), under that name. When the
    // device has none of that name it is logged, and the default font stands in for it.
    static std::shared_ptr<DynamicFont> FromSystem(const std::string& systemName);
    // The system font's name and file; "" and empty when the font came from bytes, or when
    // no installed font has the name.
    const std::string& systemName() const { return systemName_; }
    const std::filesystem::path& systemFile() const { return systemFile_; }

private:
    std::string name_;
    std::string data_;
    std::string systemName_;
    std::filesystem::path systemFile_;
};

}  // namespace rook::ui
