#include "update/screen/HULoading.h"

#include <cmath>
#include <limits>

#include "platform/engine/device/Application.h"
#include "platform/engine/device/Console.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "sdk/InitSdk.h"
#include "update/GameVersion.h"
#include "update/screen/HotUpdateBinder.h"
#include "update/screen/LoadingTip.h"
#include "update/screen/UI_Alert.h"
#include "update/screen/UI_Alert2.h"
#include "update/screen/UI_HotUpdate.h"
#include "util/Format.h"
#include "util/Log.h"

namespace rook {
namespace {

constexpr const char* kPackage = "HotUpdate";

// ⌊value⌋ as an integer; not-a-number and infinities give 0 rather than undefined casts.
long long Floor(float value) {
    if (!std::isfinite(value)) return 0;
    double f = std::floor(static_cast<double>(value));
    if (f >= static_cast<double>(std::numeric_limits<long long>::max())) return std::numeric_limits<long long>::max();
    if (f <= static_cast<double>(std::numeric_limits<long long>::min())) return std::numeric_limits<long long>::min();
    return static_cast<long long>(f);
}

// A division by a total of 0 shows no progress rather than infinity.
float Fraction(int32_t part, int32_t total) {
    return total == 0 ? 0.0f : static_cast<float>(part) / static_cast<float>(total);
}

void AddToRoot(const std::shared_ptr<ui::GObject>& object, bool fullScreen) {
    auto root = ui::GRoot::inst();
    root->AddChild(object);
    if (fullScreen) object->MakeFullScreen();
}

// Takes `alert` off the UI root and destroys it; nothing once it is gone.
template <class T>
void Dismiss(const std::weak_ptr<T>& alert) {
    if (auto a = alert.lock()) {
        a->RemoveFromParent();
        a->Dispose();
    }
}

void QuitOnClick(ui::GButton& close) {
    close.SetEnabled(true);
    close.onClick.Add([] { engine::Application::Quit(); });
}

}  // namespace

UI_HotUpdate* HULoading::Screen() { return ins && !ins->isDisposed() ? ins.get() : nullptr; }

void HULoading::Open() {
    if (Screen()) return;
    ins.reset();
    // A restart may have removed the package or cleared the toolkit's bindings under us.
    if (!packageAdded || !ui::UIPackage::GetByName(kPackage) ||
        !ui::UIObjectFactory::HasPackageItemExtension(UI_HotUpdate::URL)) {
        if (!ui::UIPackage::AddPackage(kPackage)) {
            Log::Error("HULoading: the UI package \"{0}\" cannot be added; no hot-update screen", kPackage);
            return;
        }
        HotUpdateBinder::BindAll();
        packageAdded = true;
    }
    auto screen = UI_HotUpdate::CreateInstance(insPlay);
    if (!screen) {
        Log::Error("HULoading: the hot-update screen cannot be built from the package \"{0}\"", kPackage);
        return;
    }
    ins = screen;
    engine::Console::Log("HULoading: " + ins->name() + " (UI_HotUpdate " + ins->id() + ")");
    AddToRoot(ins, true);
    reported = {};
}

void HULoading::Close() {
    if (!ins) return;
    ins->RemoveFromParent();
    ins->Dispose();
    ins.reset();
    reported = {};
}

void HULoading::SetLoadingTipUp(const std::string& tip) {
    auto* screen = Screen();
    if (!screen) return;
    screen->m_txtUp->SetText(tip);
    screen->m_txtUp->SetVisible(true);
}

void HULoading::SetLoadingTip(const std::string& tip) {
    std::string text = LoadingTip::GetTip(tip);
    auto* screen = Screen();
    if (!screen) return;
    screen->m_textDown->SetText(std::move(text));
    screen->m_textDown->SetVisible(true);
}

void HULoading::setProgress(double percent) {
    auto* screen = Screen();
    if (!screen) return;
    screen->m_progressBar->SetValue(percent * 100);
    screen->m_progressBar->SetVisible(true);
}

std::string HULoading::formatPercent(float p) { return std::to_string(Floor(p * 100.0f)) + "%"; }

std::string HULoading::formatSize(float d, float t) {
    const char* unit = "B";
    if (t > 1048576.0f) {
        unit = "M";
        d /= 1048576.0f;
        t /= 1048576.0f;
    } else if (t > 1024.0f) {
        unit = "K";
        d /= 1024.0f;
        t /= 1024.0f;
    }
    return Format("{0:0.00}{1}/{2:0.00}{3}", d, unit, t, unit);
}

void HULoading::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
    // The texts and the bar are silent while the screen is closed; the milestones are not.
    std::string text = GameVersion::IsWhiteDevice
                           ? formatSize(static_cast<float>(finishedSize), static_cast<float>(totalSize))
                           : formatPercent(percent);
    setProgress(percent);
    SetLoadingTipUp("下载中 " + text);
    ReportMilestone(percent);
}

void HULoading::ReportMilestone(float percent) {
    if (!std::isfinite(percent) || percent < 0) return;
    long long key = Floor(percent * 10.0f) * 10;
    if (key > 100) key = 100;
    auto k = static_cast<int32_t>(key);
    if (reported.contains(k)) return;
    reported[k] = true;
    InitSdk::TrackGameEvent("custom_loss", Format("resource_update_{0}per", k), "1", "", "", "");
}

void HULoading::SetTransferPercent(int32_t transferred, int32_t total) {
    setProgress(Fraction(transferred, total));
    SetLoadingTipUp(Format("转移中 {0}/{1}", transferred, total));
}

void HULoading::SetFileCheckPercent(int32_t transferred, int32_t total) {
    setProgress(Fraction(transferred, total));
    SetLoadingTipUp("检测中 " + formatPercent(Fraction(transferred, total)));
}

void HULoading::AlertUpdateApp() {
    if (!Screen()) return;
    Log::Info("CheckUpdate: UpdateApp");
    auto alert = UI_Alert::CreateInstance();
    if (!alert) return;
    alert->m_content->SetText("前往商店更新应用!");
    alert->m_btnLeft->SetTitle("Update");
    alert->m_btnRight->SetTitle("联系客服");
    QuitOnClick(*alert->m_btnClose);
    AddToRoot(alert, false);
}

void HULoading::AlertLoginFailed(const std::string& errCode) {
    if (!Screen()) return;
    Log::Info("LoginFailed~~~!!!");
    auto alert = UI_Alert::CreateInstance();
    if (!alert) return;
    alert->m_content->SetText(LoadingTip::GetTip("login_failed") + "错误码:" + errCode);
    alert->m_btnLeft->SetTitle("重新登录");
    std::weak_ptr<UI_Alert> weak = alert;
    alert->m_btnLeft->onClick.Add([weak] {
        GameVersion::CheckUpdate();
        Dismiss(weak);
    });
    alert->m_btnRight->SetTitle("联系客服");
    QuitOnClick(*alert->m_btnClose);
    AddToRoot(alert, true);
}

void HULoading::OnBtnRepairClick() {
    if (!Screen()) return;
    Log::Info("OnBtnRepairClick~~~!!!");
    auto dialog = UI_Alert2::CreateInstance();
    if (!dialog) return;
    dialog->m_title->SetText("数据修复");
    dialog->m_content->SetText(
        "执行数据修复时，\n将返回标题画面，再次下载数据。\n请注意不要强行关闭游戏。\n"
        "根据通讯情况，下载数据可能耗时较长。\n\n要执行数据修复吗？");
    std::weak_ptr<UI_Alert2> weak = dialog;
    dialog->m_btnCancel->SetTitle("取消");
    dialog->m_btnCancel->onClick.Add([weak] { Dismiss(weak); });
    dialog->m_btnClose->SetEnabled(true);
    dialog->m_btnClose->onClick.Add([weak] { Dismiss(weak); });
    dialog->m_btnConfirm->SetTitle("确认");
    AddToRoot(dialog, true);
}

void HULoading::OnBtnCSClick() {
    if (!Screen()) return;
    Log::Info("OnBtnMiniCSClick~~~!!!");
}

void HULoading::ClosePlay() {
    auto* screen = Screen();
    if (screen && screen->m_closeTips) screen->m_closeTips->Play();
}

}  // namespace rook
