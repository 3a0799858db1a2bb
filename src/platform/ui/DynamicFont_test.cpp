// System fonts by name: an installed one is found by its file, a missing one says so once and
// leaves the default font to stand in.

#include <gtest/gtest.h>

#include "platform/ui/DynamicFont.h"
#include "platform/ui/SystemFonts.h"
#include "testing/UITest.h"

namespace rook::ui {
namespace {

using DynamicFontTest = UITest;

TEST_F(DynamicFontTest, AnInstalledSystemFontIsFoundByItsName) {
    // The build installs DejaVu for the renderer's text.
    if (!SystemFonts::Find("DejaVuSans")) GTEST_SKIP() << "no DejaVu fonts on this machine";
    for (const char* name : {"DejaVu Sans", "dejavu-sans", "DEJAVUSANS"}) {
        SCOPED_TRACE(name);
        auto font = DynamicFont::FromSystem(name);
        EXPECT_EQ(font->systemFile().filename(), "DejaVuSans.ttf");
        EXPECT_EQ(font->systemName(), name);
    }
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "no system font"), 0);
}

TEST_F(DynamicFontTest, AMissingSystemFontIsLoggedAndEmpty) {
    for (const char* name : {"No Such Font 123", "", "../../etc/passwd"}) {
        SCOPED_TRACE(name);
        auto font = DynamicFont::FromSystem(name);
        EXPECT_TRUE(font->systemFile().empty());
        EXPECT_TRUE(font->isSystemFont());
    }
    EXPECT_EQ(CountLogged(engine::LogType::Warning, "no system font"), 3);
}

}  // namespace
}  // namespace rook::ui
