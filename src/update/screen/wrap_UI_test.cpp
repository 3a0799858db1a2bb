// The hot-update screen's components as scripts reach them: each class's factory builds its
// own item of the "HotUpdate" package, the members scripts read are the native ones, and the
// open screen reads as HULoading.ins.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/HotUpdateTest.h"
#include "update/screen/HULoading.h"
#include "update/screen/UI_Alert.h"
#include "update/screen/UI_Alert2.h"
#include "update/screen/UI_HotUpdate.h"
#include "update/screen/UI_btnCS.h"
#include "update/screen/UI_btnClose.h"
#include "update/screen/UI_btnRepair.h"
#include "update/screen/UI_btn_loading.h"
#include "update/screen/UI_progressBar.h"

namespace rook {
namespace {

class LuaHotUpdateComponentsTest : public testing::HotUpdateTest {
protected:
    // The factory of the screen writes the class-wide form; the next test finds it as it was.
    void TearDown() override {
        UI_HotUpdate::m_isPlay = true;
        HotUpdateTest::TearDown();
    }
};

// The value is an object of the exposed class T (a box of another class does not convert).
template <class T>
bool Is(const lua::LuaRef& value) {
    try {
        return value.As<std::shared_ptr<T>>() != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

struct Factory {
    const char* call;
    bool (*isItsClass)(const lua::LuaRef&);
};

Factory Factories[] = {
    {"UI_HotUpdate.CreateInstance(true)", &Is<UI_HotUpdate>},
    {"UI_Alert.CreateInstance()", &Is<UI_Alert>},
    {"UI_Alert2.CreateInstance()", &Is<UI_Alert2>},
    {"UI_btn_loading.CreateInstance()", &Is<UI_btn_loading>},
    {"UI_btnClose.CreateInstance()", &Is<UI_btnClose>},
    {"UI_btnCS.CreateInstance()", &Is<UI_btnCS>},
    {"UI_btnRepair.CreateInstance()", &Is<UI_btnRepair>},
    {"UI_progressBar.CreateInstance()", &Is<UI_progressBar>},
};

TEST_F(LuaHotUpdateComponentsTest, EachFactoryBuildsItsOwnItemOnceThePackageIsBound) {
    lua::LuaEnv env;
    env.DoString("HULoading.Open()");
    ASSERT_TRUE(HULoading::packageAdded) << AllLines();
    for (const auto& f : Factories) {
        const lua::LuaRef made = env.DoString(std::string("return ") + f.call)[0];
        EXPECT_TRUE(f.isItsClass(made)) << f.call << " answers " << made.typeName();
    }
}

TEST_F(LuaHotUpdateComponentsTest, FactoriesAnswerNilWithoutThePackage) {
    lua::LuaEnv env;
    for (const auto& f : Factories) {
        EXPECT_TRUE(env.DoString(std::string("return ") + f.call)[0].isNil()) << f.call;
    }
    EXPECT_FALSE(HULoading::ins);
}

TEST_F(LuaHotUpdateComponentsTest, ScreenFactoryBuildsTheFormItIsGiven) {
    lua::LuaEnv env;
    env.DoString("HULoading.Open()");
    const struct {
        bool isPlay;
        int c1;
    } cases[] = {{false, 0}, {true, 1}, {false, 0}};
    for (const auto& c : cases) {
        auto screen = env.DoString(std::string("return UI_HotUpdate.CreateInstance(") + (c.isPlay ? "true" : "false") +
                                   ")")[0]
                          .As<std::shared_ptr<UI_HotUpdate>>();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->m_c1->selectedIndex(), c.c1) << "isPlay " << c.isPlay;
        EXPECT_EQ(env.DoString("return UI_HotUpdate.m_isPlay")[0].As<bool>(), c.isPlay);
    }
}

TEST_F(LuaHotUpdateComponentsTest, MembersAreTheComponentsOwn) {
    lua::LuaEnv env;
    env.DoString(R"(
        HULoading.Open()
        alert = UI_Alert.CreateInstance()
        dialog = UI_Alert2.CreateInstance()
    )");
    auto alert = env.Global("alert").As<std::shared_ptr<UI_Alert>>();
    auto dialog = env.Global("dialog").As<std::shared_ptr<UI_Alert2>>();
    ASSERT_TRUE(alert && dialog && HULoading::ins);
    const struct {
        const char* member;
        std::shared_ptr<ui::GObject> native;
    } cases[] = {
        {"HULoading.ins.m_progressBar", HULoading::ins->m_progressBar},
        {"alert.m_btnClose", alert->m_btnClose},
        {"alert.m_btnLeft", alert->m_btnLeft},
        {"alert.m_btnRight", alert->m_btnRight},
        {"dialog.m_btnClose", dialog->m_btnClose},
        {"dialog.m_btnConfirm", dialog->m_btnConfirm},
        {"dialog.m_btnCancel", dialog->m_btnCancel},
    };
    for (const auto& c : cases) {
        const lua::LuaRef value = env.DoString(std::string("return ") + c.member)[0];
        std::shared_ptr<ui::GObject> seen;
        if (Is<UI_progressBar>(value)) seen = value.As<std::shared_ptr<UI_progressBar>>();
        else if (Is<UI_btnClose>(value)) seen = value.As<std::shared_ptr<UI_btnClose>>();
        else if (Is<UI_btn_loading>(value)) seen = value.As<std::shared_ptr<UI_btn_loading>>();
        EXPECT_EQ(seen, c.native) << c.member;
    }
    // Read only: the screen's operations and the alerts' handlers rely on them.
    for (const char* assignment : {"HULoading.ins.m_progressBar = nil", "alert.m_btnLeft = alert.m_btnRight",
                                   "dialog.m_btnCancel = nil"}) {
        EXPECT_THROW(env.DoString(assignment), lua::LuaError) << assignment;
    }
}


TEST_F(LuaHotUpdateComponentsTest, ToolkitMembersReachTheNativeChildren) {
    lua::LuaEnv env;
    env.DoString(R"(
        HULoading.Open()
        alert = UI_Alert.CreateInstance()
        alert.m_content.text = "from a script"
        HULoading.ins.m_txtUp.text = "upper"
        HULoading.ins.m_c1.selectedIndex = 1
    )");
    auto alert = env.Global("alert").As<std::shared_ptr<UI_Alert>>();
    ASSERT_TRUE(alert && alert->m_content && HULoading::ins);
    EXPECT_EQ(alert->m_content->text(), "from a script");
    EXPECT_EQ(HULoading::ins->m_txtUp->text(), "upper");
    EXPECT_EQ(HULoading::ins->m_c1->selectedIndex(), 1);
    // Every member the screen's classes hold is reachable, none of them nil on a bound package.
    for (const char* member :
         {"alert.m_c1", "alert.m_bg", "alert.m_bgMask", "HULoading.ins.m_textDown", "HULoading.ins.m_btnRepair",
          "HULoading.ins.m_showTips", "HULoading.ins.m_progressBar.m_bar", "alert.m_btnLeft.m_title"}) {
        EXPECT_FALSE(env.DoString(std::string("return ") + member)[0].isNil()) << member;
    }
}
TEST_F(LuaHotUpdateComponentsTest, InsIsTheOpenScreenOnly) {
    lua::LuaEnv env;
    auto ins = [&] { return env.DoString("return HULoading.ins")[0]; };
    EXPECT_TRUE(ins().isNil());
    env.DoString("HULoading.Open()");
    ASSERT_TRUE(HULoading::ins);
    EXPECT_EQ(ins().As<std::shared_ptr<UI_HotUpdate>>(), HULoading::ins);
    // Scripts cannot replace or drop it: Close would no longer reach the screen on the root.
    EXPECT_THROW(env.DoString("HULoading.ins = nil"), lua::LuaError);
    EXPECT_TRUE(HULoading::ins);
    env.DoString("HULoading.Close()");
    EXPECT_TRUE(ins().isNil());
    // A screen disposed under the class (the UI stage went away) counts as closed.
    env.DoString("HULoading.Open()");
    ASSERT_TRUE(HULoading::ins);
    HULoading::ins->Dispose();
    EXPECT_TRUE(ins().isNil());
}

}  // namespace
}  // namespace rook
