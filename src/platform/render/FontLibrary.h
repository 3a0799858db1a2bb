#pragma once
// TrueType fonts for text, through stb_truetype. A UI font is found by its registered name: a
// dynamic font with its own file bytes uses them; a system font name is looked up among the
// .ttf files of the font folders (by file name, ignoring case, spaces and dashes), and any other
// name falls back to DejaVu Sans, the font the build installs (fonts-dejavu-core). When no file
// is found, Get answers null and logs once which name and folders were tried. Characters the
// font lacks (Chinese, for one) are taken from Droid Sans Fallback (fonts-droid-fallback) when
// it is installed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rook::render {

struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;  // offset of the bitmap from the pen on the baseline; top is up
    float advance = 0;
    std::vector<std::uint8_t> coverage;  // width x height, top row first
};

class Font {
public:
    // Null for bytes stb_truetype does not accept.
    static std::shared_ptr<Font> FromBytes(std::string bytes, std::string& error);

    // In pixels for a font size (the em height) of `size`.
    float ascent(float size) const;
    float descent(float size) const;  // negative, below the baseline
    float lineGap(float size) const;
    // per code point and size; from the fallback font when this one lacks it.
    const Glyph& GetGlyph(std::uint32_t codePoint, float size);
    bool HasGlyph(std::uint32_t codePoint) const;
    void SetFallback(std::shared_ptr<Font> fallback) { fallback_ = std::move(fallback); }
    float Kerning(std::uint32_t left, std::uint32_t right, float size) const;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    Font() = default;
    struct Info;
    std::string bytes_;
    std::unique_ptr<Info> info_;
    std::map<std::pair<std::uint32_t, int>, Glyph> glyphs_;
    std::shared_ptr<Font> fallback_;
};

class FontLibrary {
public:
    static constexpr const char* kDefaultFontFile = "DejaVuSans.ttf";
    static constexpr const char* kFallbackFontFile = "DroidSansFallbackFull.ttf";
    static constexpr std::size_t kMaxFontBytes = 64u << 20;

    // The font registered with the UI under `name` ("" is the default font), or null.
    static std::shared_ptr<Font> Get(const std::string& name);
    // The folders searched for system fonts; the default is the system's truetype folder.
    static void SetSearchPaths(std::vector<std::string> folders);
    static std::vector<std::string> DefaultSearchPaths();
    // Forgets loaded fonts and reported failures, and goes back to the default folders.
    static void Reset();
};

}  // namespace rook::render
