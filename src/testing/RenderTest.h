#pragma once
// Shared by the renderer's tests: the toolkit fixture, a screen of a chosen size, UI pictures
// served from memory, and the renderer's class-wide state (the pool, the shaders, the fonts,
// painting mode, devices' formats) put back after each test.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/device/Screen.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/PaintingMode.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/UIImages.h"
#include "testing/UITest.h"

namespace rook::render {

// One letter a pixel, for pictures written as rows of text in the tests: black '.', red 'R',
// green 'G', blue 'B', white 'W', half red over black 'r', anything else '?'.
inline char PixelKey(const engine::Color32& c) {
    if (c == engine::Color32{0, 0, 0, 255}) return '.';
    if (c == engine::Color32{255, 0, 0, 255}) return 'R';
    if (c == engine::Color32{0, 255, 0, 255}) return 'G';
    if (c == engine::Color32{0, 0, 255, 255}) return 'B';
    if (c == engine::Color32{255, 255, 255, 255}) return 'W';
    if (c == engine::Color32{128, 0, 0, 255}) return 'r';
    return '?';
}

class RenderTest : public ui::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UIImages::SetLoader([this](const std::string& file) -> std::optional<std::string> {
            auto it = files_.find(file);
            if (it == files_.end()) return std::nullopt;
            return it->second;
        });
    }

    void TearDown() override {
        UITest::TearDown();
        UIImages::SetLoader({});
        UIImages::Clear();
        RenderTexture::ClearPool();
        RenderTexture::ResetSupportedFormats();
        Shader::ResetRegistry();
        FontLibrary::Reset();
        Renderer::Reset();
    }

    void Picture(const std::string& file, std::string bytes) { files_[file] = std::move(bytes); }

    // Rows top first, one character a pixel, through `key` (colour -> character; '?' for others).
    static std::vector<std::string> Rows(const RenderTexture& t, char (*key)(const engine::Color32&)) {
        std::vector<std::string> rows;
        for (int y = t.height() - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < t.width(); ++x) row.push_back(key(t.Texel(x, y).To32()));
            rows.push_back(row);
        }
        return rows;
    }

private:
    std::map<std::string, std::string> files_;
};

}  // namespace rook::render
