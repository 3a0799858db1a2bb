// The UI picture components walked from Lua against docs/lua/ui.md.

#include <gtest/gtest.h>

#include "testing/LuaTest.h"
#include "testing/ScriptFaceReference.h"

namespace rook {
namespace {

class UICaptureFaceWalk : public testing::LuaTest {};

TEST_F(UICaptureFaceWalk, EveryMemberOfTheReferenceIsFoundWithItsKind) {
    // Each expression makes a new game object and adds the component by its name, which relies on
    // the name being registered.
    const auto problems = rook::testing::WalkFamily(
        Env(), "ui",
        {
            {"UIScreenShot", "GameObject('walk shot'):AddComponent('UIScreenShot')"},
            {"UIGaussianBlurLayer", "GameObject('walk blur'):AddComponent('UIGaussianBlurLayer')"},
        },
        {"UIScreenShot", "UIGaussianBlurLayer"});
    // An empty list passes; otherwise each problem is reported separately.
    for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace rook
