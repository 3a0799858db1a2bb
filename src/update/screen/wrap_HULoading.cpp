// HULoading for scripts: the screen's texts, progress, alerts and buttons, its class-wide
// flags, and the open screen. The screen reads only: a script that replaced or dropped it would
// leave a screen on the UI root that Close no longer reaches.

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/HULoading.h"
#include "update/screen/HotUpdateBinder.h"
#include "update/screen/UI_HotUpdate.h"

ROOK_SCRIPT_FACE(HULoading) {
    using rook::HULoading;
    rook::lua::ClassBuilder<HULoading>(env, "HULoading")
        // nil while closed, a screen disposed with the UI stage included.
        .StaticProperty("ins",
                        []() -> std::shared_ptr<rook::UI_HotUpdate> {
                            const auto& screen = HULoading::ins;
                            return screen && !screen->isDisposed() ? screen : nullptr;
                        })
        .StaticField("packageAdded", &HULoading::packageAdded)
        .StaticField("insPlay", &HULoading::insPlay)
        .StaticField("reported", &HULoading::reported)
        .Function("Open", &HULoading::Open)
        .Function("Close", &HULoading::Close)
        .Function("SetLoadingTipUp", &HULoading::SetLoadingTipUp)
        .Function("SetLoadingTip", &HULoading::SetLoadingTip)
        .Function("setProgress", &HULoading::setProgress)
        .Function("SetLoadingPercent", &HULoading::SetLoadingPercent)
        .Function("SetTransferPercent", &HULoading::SetTransferPercent)
        .Function("SetFileCheckPercent", &HULoading::SetFileCheckPercent)
        .Function("AlertUpdateApp", &HULoading::AlertUpdateApp)
        .Function("AlertLoginFailed", &HULoading::AlertLoginFailed)
        .Function("OnBtnRepairClick", &HULoading::OnBtnRepairClick)
        .Function("OnBtnCSClick", &HULoading::OnBtnCSClick)
        .Function("ClosePlay", &HULoading::ClosePlay);
    rook::lua::ClassBuilder<rook::HotUpdateBinder>(env, "HotUpdateBinder")
        .Function("BindAll", &rook::HotUpdateBinder::BindAll);
}
