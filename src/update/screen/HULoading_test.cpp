// The hot-update screen: opening and closing, its lines and progress, download texts and
// milestones, the three alerts and what their buttons do, and packages that lack members.

#include "update/screen/HULoading.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/device/Application.h"
#include "platform/engine/time/Time.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIObjectFactory.h"
#include "update/GameVersion.h"
#include "update/screen/HotUpdateBinder.h"
#include "testing/HotUpdateTest.h"
#include "update/screen/LoadingTip.h"
#include "update/screen/UI_btnCS.h"
#include "update/screen/UI_btnRepair.h"

namespace rook {
namespace {

using engine::LogType;

class HULoadingTest : public testing::HotUpdateTest {};

// The milestone keys reported so far, in order.
std::vector<int32_t> Reported() {
    std::vector<int32_t> keys;
    for (const auto& [key, done] : HULoading::reported)
        if (done) keys.push_back(key);
    return keys;
}

TEST_F(HULoadingTest, OpenBuildsOneFullScreenScreenAndOpenAgainKeepsIt) {
    HULoading::Open();
    ASSERT_TRUE(HULoading::ins);
    auto first = HULoading::ins;
    HULoading::Open();
    EXPECT_EQ(HULoading::ins, first);
    EXPECT_EQ(RootChildren(), 1);
    EXPECT_EQ(Top<UI_HotUpdate>(), first);
    EXPECT_TRUE(HULoading::packageAdded);
    EXPECT_FLOAT_EQ(first->width(), ui::GRoot::inst()->width());
    EXPECT_FLOAT_EQ(first->height(), ui::GRoot::inst()->height());
    // Both lines stay hidden until they get a text.
    EXPECT_FALSE(first->m_txtUp->visible());
    EXPECT_FALSE(first->m_textDown->visible());
    EXPECT_EQ(Count(LogType::Error), 0);
}

TEST_F(HULoadingTest, TheScreenIsBuiltAnimatedOrStill) {
    for (bool play : {true, false}) {
        SCOPED_TRACE(play);
        HULoading::insPlay = play;
        HULoading::Open();
        ASSERT_TRUE(HULoading::ins);
        EXPECT_EQ(UI_HotUpdate::m_isPlay, play);
        EXPECT_EQ(Screen().m_c1->selectedIndex(), play ? 1 : 0);
        EXPECT_EQ(Screen().m_showTips->playing(), play);
        EXPECT_FALSE(Screen().m_showTips->ignoreEngineTimeScale());
        EXPECT_FALSE(Screen().m_closeTips->ignoreEngineTimeScale());
        HULoading::Close();
    }
}

TEST_F(HULoadingTest, TheOpeningAnimationStandsStillAtTimeScaleZero) {
    engine::Time::SetTimeScale(0);
    HULoading::Open();
    ASSERT_TRUE(HULoading::ins);
    auto logo = Screen().GetChild("logo");
    RunFrames(60);
    EXPECT_FLOAT_EQ(logo->alpha(), 0);
    EXPECT_TRUE(Screen().m_showTips->playing());
    engine::Time::SetTimeScale(1);
    RunFrames(60);
    EXPECT_FLOAT_EQ(logo->alpha(), 1);
    EXPECT_FALSE(Screen().m_showTips->playing());
}

TEST_F(HULoadingTest, ClosePlayPlaysTheClosingTransition) {
    HULoading::ClosePlay();  // closed: nothing to play
    HULoading::Open();
    HULoading::SetLoadingTip("tip");
    HULoading::ClosePlay();
    EXPECT_TRUE(Screen().m_closeTips->playing());
    RunFrames(30);
    EXPECT_FALSE(Screen().m_textDown->visible());
}

TEST_F(HULoadingTest, CloseTakesTheScreenAwayAndTheNextOpenStartsAfresh) {
    HULoading::Close();  // nothing open: nothing happens
    HULoading::Open();
    auto first = HULoading::ins;
    HULoading::SetLoadingTipUp("下载中");
    HULoading::SetLoadingPercent(0.35f, 0, 0);
    ASSERT_FALSE(HULoading::reported.empty());
    HULoading::Close();
    EXPECT_FALSE(HULoading::ins);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(RootChildren(), 0);
    EXPECT_TRUE(HULoading::reported.empty());
    HULoading::Open();
    ASSERT_TRUE(HULoading::ins);
    EXPECT_NE(HULoading::ins, first);
    EXPECT_FALSE(Screen().m_txtUp->visible());
}

TEST_F(HULoadingTest, WhileClosedTheTextsAndAlertsDoNothingButTheTipIsLookedUp) {
    HULoading::SetLoadingTipUp("检测版本更新");
    HULoading::SetLoadingTip("login_failed");
    HULoading::setProgress(0.5);
    HULoading::SetTransferPercent(1, 2);
    HULoading::SetFileCheckPercent(1, 2);
    HULoading::AlertUpdateApp();
    HULoading::AlertLoginFailed("7");
    HULoading::OnBtnRepairClick();
    HULoading::OnBtnCSClick();
    HULoading::ClosePlay();
    EXPECT_EQ(RootChildren(), 0);
    EXPECT_TRUE(HULoading::reported.empty());
    EXPECT_TRUE(LoadingTip::tips.contains("login_failed"));
    EXPECT_EQ(Count(LogType::Log) + Count(LogType::Error), 0) << AllLines();
    // Download progress still reports its milestones.
    HULoading::SetLoadingPercent(0.5f, 5, 10);
    EXPECT_EQ(RootChildren(), 0);
    EXPECT_EQ(Reported(), std::vector<int32_t>{50});
}

TEST_F(HULoadingTest, TheLinesAndTheProgressBar) {
    HULoading::Open();
    HULoading::SetLoadingTipUp("初始化文件系统");
    EXPECT_EQ(Screen().m_txtUp->text(), "初始化文件系统");
    EXPECT_TRUE(Screen().m_txtUp->visible());
    HULoading::SetLoadingTip("login_failed");
    EXPECT_EQ(Screen().m_textDown->text(), LoadingTip::tips["login_failed"]["en"]);
    EXPECT_TRUE(Screen().m_textDown->visible());
    HULoading::SetLoadingTip("下载资源文件");
    EXPECT_EQ(Screen().m_textDown->text(), "下载资源文件");
    Screen().m_progressBar->SetVisible(false);
    HULoading::setProgress(0.37);
    EXPECT_DOUBLE_EQ(Screen().m_progressBar->value(), 37);
    EXPECT_TRUE(Screen().m_progressBar->visible());
}

TEST_F(HULoadingTest, DownloadProgressShowsPercentOrSizesForWhiteListedDevices) {
    constexpr int64_t MiB = 1048576;
    struct Case {
        bool white;
        float percent;
        int64_t finished, total;
        const char* expected;
    };
    const Case cases[] = {
        {true, 0.5f, 10 * MiB, 20 * MiB, "下载中 10.00M/20.00M"},
        {false, 0.5f, 10 * MiB, 20 * MiB, "下载中 50%"},
        {true, 0.512f, 512, 1000, "下载中 512.00B/1000.00B"},
        {true, 0.75f, 1536, 2048, "下载中 1.50K/2.00K"},
        {true, 1.0f, 1024, 1024, "下载中 1024.00B/1024.00B"},       // 1 KiB exactly is still bytes
        {true, 1.0f, MiB, MiB, "下载中 1024.00K/1024.00K"},         // 1 MiB exactly is still K
        {true, 0.25f, 786432, 3 * MiB + 1, "下载中 0.75M/3.00M"},
        {true, 0.0f, 0, 0, "下载中 0.00B/0.00B"},
        {false, 0.456f, 0, 0, "下载中 45%"},
        {false, 0.999f, 0, 0, "下载中 99%"},
        {false, 0.7f, 0, 0, "下载中 70%"},
        {false, 1.0f, 0, 0, "下载中 100%"},
        {false, 0.0f, 0, 0, "下载中 0%"},
    };
    HULoading::Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        GameVersion::IsWhiteDevice = c.white;
        HULoading::SetLoadingPercent(c.percent, c.finished, c.total);
        EXPECT_EQ(Screen().m_txtUp->text(), c.expected);
        EXPECT_NEAR(Screen().m_progressBar->value(), c.percent * 100, 1e-4);
    }
}

TEST_F(HULoadingTest, TransferAndFileCheckProgress) {
    struct Case {
        bool transfer;
        int32_t done, total;
        const char* expected;
        double value;
    };
    const Case cases[] = {
        {true, 3, 12, "转移中 3/12", 25},   {true, 0, 0, "转移中 0/0", 0},
        {false, 7, 10, "检测中 70%", 70},   {false, 1, 3, "检测中 33%", 100.0 / 3},
        {false, 40, 40, "检测中 100%", 100}, {false, 0, 0, "检测中 0%", 0},
    };
    HULoading::Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.transfer) HULoading::SetTransferPercent(c.done, c.total);
        else HULoading::SetFileCheckPercent(c.done, c.total);
        EXPECT_EQ(Screen().m_txtUp->text(), c.expected);
        EXPECT_NEAR(Screen().m_progressBar->value(), c.value, 1e-4);
    }
    EXPECT_TRUE(HULoading::reported.empty());  // only downloads report milestones
}

TEST_F(HULoadingTest, EachMilestoneIsReportedOncePerOpening) {
    struct Step {
        float percent;
        std::vector<int32_t> reported;
    };
    const Step steps[] = {
        {0.05f, {0}},         {0.09f, {0}},          {0.12f, {0, 10}},      {0.7f, {0, 10, 70}},
        {1.0f, {0, 10, 70, 100}}, {1.2f, {0, 10, 70, 100}}, {-0.5f, {0, 10, 70, 100}},
    };
    HULoading::Open();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.percent);
        HULoading::SetLoadingPercent(s.percent, 0, 0);
        EXPECT_EQ(Reported(), s.reported);
    }
    HULoading::Close();
    HULoading::Open();
    EXPECT_TRUE(HULoading::reported.empty());
    // Past the end with 100 not yet reported: 100 is reported.
    HULoading::SetLoadingPercent(1.2f, 0, 0);
    EXPECT_EQ(Reported(), std::vector<int32_t>{100});
}

TEST_F(HULoadingTest, TheStoreUpdateAlert) {
    HULoading::Open();
    HULoading::AlertUpdateApp();
    auto alert = Top<UI_Alert>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(ui::GRoot::inst()->GetChildIndex(alert), 1);  // above the screen
    EXPECT_TRUE(Logged("CheckUpdate: UpdateApp"));
    EXPECT_EQ(alert->m_content->text(), "前往商店更新应用!");
    EXPECT_EQ(alert->m_btnLeft->title(), "Update");
    EXPECT_EQ(alert->m_btnRight->title(), "联系客服");
    EXPECT_EQ(alert->m_btnLeft->m_title->text(), "Update");
    EXPECT_TRUE(alert->m_btnClose->enabled());
    alert->m_btnLeft->FireClick();
    alert->m_btnRight->FireClick();
    EXPECT_FALSE(alert->isDisposed());
    EXPECT_FALSE(engine::Application::isQuitRequested());
    alert->m_btnClose->FireClick();
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(HULoadingTest, TheCheckFailedAlertRetriesTheCheckAndGoesAway) {
    // The installed content the check reads first.
    for (const char* file : {"version.txt", "stage", "configServer.json"})
        InApp(file, Read(std::string(ROOK_SOURCE_DIR) + "/examples/app/" + file));
    HULoading::Open();
    HULoading::AlertLoginFailed("504");
    auto alert = Top<UI_Alert>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(Logged("LoginFailed~~~!!!"));
    EXPECT_EQ(alert->m_content->text(), LoadingTip::tips["login_failed"]["en"] + "错误码:504");
    EXPECT_EQ(alert->m_btnLeft->title(), "重新登录");
    EXPECT_EQ(alert->m_btnRight->title(), "联系客服");
    EXPECT_FLOAT_EQ(alert->width(), ui::GRoot::inst()->width());
    alert->m_btnRight->FireClick();
    EXPECT_FALSE(alert->isDisposed());
    // The check writes its own status; the line shows whether it ran.
    HULoading::SetLoadingTipUp("before the retry");
    alert->m_btnLeft->FireClick();
    EXPECT_NE(Screen().m_txtUp->text(), "before the retry");
    EXPECT_TRUE(alert->isDisposed());
    EXPECT_FALSE(Top<UI_Alert>());
    EXPECT_EQ(Top<UI_HotUpdate>(), HULoading::ins);  // the screen stays beneath
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

TEST_F(HULoadingTest, TheCheckFailedAlertsCloseButtonQuits) {
    HULoading::Open();
    HULoading::AlertLoginFailed("1");
    Top<UI_Alert>()->m_btnClose->FireClick();
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(HULoadingTest, TheRepairDialogIsDismissedByCancelOrClose) {
    HULoading::Open();
    for (const char* button : {"cancel", "close", "confirm"}) {
        SCOPED_TRACE(button);
        HULoading::OnBtnRepairClick();
        auto dialog = Top<UI_Alert2>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->m_title->text(), "数据修复");
        EXPECT_EQ(dialog->m_content->text(),
                  "执行数据修复时，\n将返回标题画面，再次下载数据。\n请注意不要强行关闭游戏。\n"
                  "根据通讯情况，下载数据可能耗时较长。\n\n要执行数据修复吗？");
        EXPECT_EQ(dialog->m_btnCancel->title(), "取消");
        EXPECT_EQ(dialog->m_btnConfirm->title(), "确认");
        EXPECT_TRUE(dialog->m_btnClose->enabled());
        std::string which = button;
        std::shared_ptr<ui::GButton> b = dialog->m_btnConfirm;
        if (which == "cancel") b = dialog->m_btnCancel;
        if (which == "close") b = dialog->m_btnClose;
        b->FireClick();
        EXPECT_EQ(dialog->isDisposed(), which != "confirm");
        EXPECT_EQ(dialog->parent() == nullptr, which != "confirm");
        if (!dialog->isDisposed()) dialog->Dispose();
    }
    EXPECT_EQ(Count("OnBtnRepairClick~~~!!!"), 3);
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

TEST_F(HULoadingTest, TheCustomerServiceButtonOnlyLogs) {
    HULoading::Open();
    HULoading::OnBtnCSClick();
    EXPECT_TRUE(Logged("OnBtnMiniCSClick~~~!!!"));
    EXPECT_EQ(RootChildren(), 1);
}

TEST_F(HULoadingTest, BindAllBuildsEachItemAsItsClass) {
    ASSERT_TRUE(ui::UIPackage::AddPackage("HotUpdate"));
    HotUpdateBinder::BindAll();
    struct Case {
        const char* url;
        bool (*is)(const std::shared_ptr<ui::GObject>&);
    };
    auto is = []<class T>(T*) {
        return +[](const std::shared_ptr<ui::GObject>& o) {
            auto t = std::dynamic_pointer_cast<T>(o);
            return t && t->bound();
        };
    };
    const Case cases[] = {
        {UI_btn_loading::URL, is((UI_btn_loading*)nullptr)}, {UI_btnClose::URL, is((UI_btnClose*)nullptr)},
        {UI_btnCS::URL, is((UI_btnCS*)nullptr)},             {UI_btnRepair::URL, is((UI_btnRepair*)nullptr)},
        {UI_HotUpdate::URL, is((UI_HotUpdate*)nullptr)},     {UI_progressBar::URL, is((UI_progressBar*)nullptr)},
        {UI_Alert::URL, is((UI_Alert*)nullptr)},             {UI_Alert2::URL, is((UI_Alert2*)nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(c.is(ui::UIPackage::CreateObjectFromURL(c.url)));
    }
    // The screen's own buttons are built from their items too.
    auto screen = UI_HotUpdate::CreateInstance(false);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(std::dynamic_pointer_cast<UI_btnCS>(screen->m_btnMiniCS));
    EXPECT_TRUE(std::dynamic_pointer_cast<UI_btnRepair>(screen->m_btnRepair));
    EXPECT_EQ(Count(LogType::Error), 0) << AllLines();
}

TEST_F(HULoadingTest, AfterARestartTookTheStageAndPackagesOpenBuildsTheScreenAgain) {
    HULoading::Open();
    auto first = HULoading::ins;
    // What a restart after a hot update does to the toolkit, with packageAdded still set.
    ui::UIObjectFactory::Clear();
    ui::UIPackage::RemoveAllPackages();
    ui::Stage::Dispose();
    ui::Stage::Instantiate();
    ASSERT_TRUE(first->isDisposed());
    HULoading::SetLoadingTipUp("ignored");  // a disposed screen counts as closed
    HULoading::Open();
    ASSERT_TRUE(HULoading::ins);
    EXPECT_NE(HULoading::ins, first);
    EXPECT_EQ(Top<UI_HotUpdate>(), HULoading::ins);
    EXPECT_EQ(Count(LogType::Error), 0) << AllLines();
}

// A package whose items lack members: the error names the class, the item and the index, and
// nothing half-built is shown.
struct Broken {
    const char* name;
    const char* item;
    int child;         // the child to take away (and those after it), or -1
    const char* kind;  // or: make this child of that kind instead of taking it away
    const char* error;
    bool screen;  // the failure is the screen's own (else an alert's)
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class HULoadingBrokenPackageTest : public HULoadingTest, public ::testing::WithParamInterface<Broken> {
protected:
    void SetUp() override {
        HULoadingTest::SetUp();
        auto package = nlohmann::json::parse(Shipped("HotUpdate.json"));
        for (auto& item : package["items"]) {
            if (item["name"] != GetParam().item) continue;
            auto& children = item["children"];
            if (GetParam().kind) {
                children[GetParam().child] = {{"name", "swapped"}, {"type", GetParam().kind}};
            } else {
                children.erase(children.begin() + GetParam().child, children.end());
            }
        }
        InApp("Resources/HotUpdate.json", package.dump());
    }
};

TEST_P(HULoadingBrokenPackageTest, IsAClearErrorNotACrash) {
    HULoading::Open();
    if (GetParam().screen) {
        EXPECT_FALSE(HULoading::ins);
        EXPECT_EQ(RootChildren(), 0);
        HULoading::SetLoadingTipUp("x");
        HULoading::AlertUpdateApp();
    } else {
        ASSERT_TRUE(HULoading::ins);
        HULoading::AlertUpdateApp();
        HULoading::AlertLoginFailed("1");
        EXPECT_FALSE(Top<UI_Alert>());
    }
    EXPECT_TRUE(Logged(GetParam().error)) << AllLines();
}

INSTANTIATE_TEST_SUITE_P(
    Items, HULoadingBrokenPackageTest,
    ::testing::Values(
        Broken{"ScreenWithoutButtons", "HotUpdate", 10, nullptr,
               "UI_HotUpdate: item \"HotUpdate\" (ui://7j8fcjo5tp5n0) has no child 10 (m_btnMiniCS, a button)", true},
        Broken{"ScreenLineOfAnotherKind", "HotUpdate", 2, "image",
               "UI_HotUpdate: item \"HotUpdate\" (ui://7j8fcjo5tp5n0) child 2 'swapped' is not a text field (m_txtUp)",
               true},
        Broken{"ProgressBarWithoutBar", "progressBar", 1, nullptr,
               "UI_progressBar: item \"progressBar\" (ui://7j8fcjo5tp5n2) has no child 1 (m_bar, an image)", true},
        Broken{"AlertWithoutContent", "Alert", 5, nullptr,
               "UI_Alert: item \"Alert\" (ui://7j8fcjo5tp5n5) has no child 5 (m_content, a text field)", false},
        Broken{"ButtonWithoutTitle", "btn_loading", 2, nullptr,
               "UI_btn_loading: item \"btn_loading\" (ui://7j8fcjo5ap2qa) has no child 2 (m_title, a text field)",
               false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rook
