#include "platform/render/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/device/Console.h"
#include "platform/ui/FontManager.h"

// The one definition of stb_truetype for the whole program.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rook::render {

struct Font::Info {
    stbtt_fontinfo info;
    int ascent = 0, descent = 0, lineGap = 0;
};

namespace {

// Glyphs larger than this are not rasterised: a size from content cannot ask for gigabytes.
constexpr float kMaxSize = 512.0f;
constexpr std::size_t kMaxCachedGlyphs = 8192;

struct State {
    std::vector<std::string> folders = FontLibrary::DefaultSearchPaths();
    std::map<std::string, std::shared_ptr<Font>> byKey;
    std::set<std::string> reported;
};

State& S() {
    static State state;
    return state;
}

std::string Squash(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > FontLibrary::kMaxFontBytes) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The .ttf whose squashed stem equals `wanted`, else the default font, in the search folders.
std::filesystem::path FindFile(const std::string& wanted, bool exactOnly = false) {
    std::filesystem::path fallback;
    const std::string target = Squash(wanted);
    const std::string defaultStem = Squash(std::filesystem::path(FontLibrary::kDefaultFontFile).stem().string());
    for (const auto& folder : S().folders) {
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".ttf") continue;
            const std::string stem = Squash(it->path().stem().string());
            if (!target.empty() && stem == target) return it->path();
            if (fallback.empty() && stem == defaultStem) fallback = it->path();
        }
    }
    return exactOnly ? std::filesystem::path() : fallback;
}

std::shared_ptr<Font> FallbackFont() {
    static const std::string key = "fallback:";
    if (auto it = S().byKey.find(key); it != S().byKey.end()) return it->second;
    const auto path = FindFile(std::filesystem::path(FontLibrary::kFallbackFontFile).stem().string(), true);
    std::string error;
    auto font = path.empty() ? nullptr : Font::FromBytes(ReadFile(path), error);
    S().byKey[key] = font;
    return font;
}

void ReportOnce(const std::string& key, const std::string& message) {
    if (S().reported.insert(key).second) engine::Console::Error(message);
}

}  // namespace

std::shared_ptr<Font> Font::FromBytes(std::string bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no font data";
        return nullptr;
    }
    if (bytes.size() > FontLibrary::kMaxFontBytes) {
        error = "the font file is larger than " + std::to_string(FontLibrary::kMaxFontBytes) + " bytes";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->bytes_ = std::move(bytes);
    font->info_ = std::make_unique<Info>();
    const auto* data = reinterpret_cast<const unsigned char*>(font->bytes_.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&font->info_->info, data, offset)) {
        error = "not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&font->info_->info, &font->info_->ascent, &font->info_->descent, &font->info_->lineGap);
    return font;
}

Font::~Font() = default;

namespace {
float Scale(const stbtt_fontinfo& info, float size) {
    return stbtt_ScaleForMappingEmToPixels(&info, std::clamp(size, 1.0f, kMaxSize));
}
}  // namespace

float Font::ascent(float size) const { return static_cast<float>(info_->ascent) * Scale(info_->info, size); }
float Font::descent(float size) const { return static_cast<float>(info_->descent) * Scale(info_->info, size); }
float Font::lineGap(float size) const { return static_cast<float>(info_->lineGap) * Scale(info_->info, size); }

float Font::Kerning(std::uint32_t left, std::uint32_t right, float size) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->info, static_cast<int>(left), static_cast<int>(right))) *
           Scale(info_->info, size);
}

bool Font::HasGlyph(std::uint32_t codePoint) const {
    return stbtt_FindGlyphIndex(&info_->info, static_cast<int>(codePoint)) != 0;
}

const Glyph& Font::GetGlyph(std::uint32_t codePoint, float size) {
    if (fallback_ && codePoint > U' ' && !HasGlyph(codePoint) && fallback_->HasGlyph(codePoint))
        return fallback_->GetGlyph(codePoint, size);
    const auto key = std::pair{codePoint, static_cast<int>(std::lround(std::clamp(size, 1.0f, kMaxSize) * 4))};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
    const float scale = Scale(info_->info, size);
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_->info, static_cast<int>(codePoint), &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info_->info, static_cast<int>(codePoint), scale, scale, &x0, &y0, &x1, &y1);
    g.width = std::max(0, x1 - x0);
    g.height = std::max(0, y1 - y0);
    g.left = x0;
    g.top = -y0;
    if (g.width > 0 && g.height > 0) {
        g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
        stbtt_MakeCodepointBitmap(&info_->info, g.coverage.data(), g.width, g.height, g.width, scale, scale,
                                  static_cast<int>(codePoint));
    }
    return glyphs_.emplace(key, std::move(g)).first->second;
}

std::vector<std::string> FontLibrary::DefaultSearchPaths() {
    return {"/usr/share/fonts/truetype", "/usr/share/fonts", "/usr/local/share/fonts"};
}

void FontLibrary::SetSearchPaths(std::vector<std::string> folders) {
    S().folders = std::move(folders);
    S().byKey.clear();
    S().reported.clear();
}

void FontLibrary::Reset() {
    S().folders = DefaultSearchPaths();
    S().byKey.clear();
    S().reported.clear();
}

std::shared_ptr<Font> FontLibrary::Get(const std::string& name) {
    std::shared_ptr<ui::DynamicFont> registered = name.empty() ? nullptr : ui::FontManager::GetFont(name);
    const bool ownData = registered && !registered->isSystemFont();
    const std::string key = (ownData ? "data:" : "system:") + name;
    if (auto it = S().byKey.find(key); it != S().byKey.end()) return it->second;
    std::shared_ptr<Font> font;
    std::string error;
    if (ownData) {
        font = Font::FromBytes(registered->data(), error);
        if (!font) ReportOnce(key, "Text: the font '" + name + "' cannot be read: " + error);
    } else {
        const std::string systemName = registered ? registered->name() : "";
        const auto path = FindFile(systemName);
        if (path.empty()) {
            std::string folders;
            for (const auto& f : S().folders) folders += (folders.empty() ? "" : ", ") + f;
            ReportOnce(key, "Text: no font file for '" + (name.empty() ? std::string("default") : name) + "' (neither it nor " +
                                kDefaultFontFile + " is in " + (folders.empty() ? "no folder" : folders) +
                                "; install fonts-dejavu-core)");
        } else {
            font = Font::FromBytes(ReadFile(path), error);
            if (!font) ReportOnce(key, "Text: the font file " + path.string() + " cannot be read: " + error);
        }
    }
    if (font) font->SetFallback(FallbackFont());
    S().byKey[key] = font;  // a failure too, so a missing font is looked for once
    return font;
}

}  // namespace rook::render
