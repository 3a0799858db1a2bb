// HULoading for scripts: the screen's texts, progress, alerts and buttons, and its class-wide
// flags. The screen object itself stays native until the UI toolkit has a script face.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/HULoading.h"
#include "update/screen/HotUpdateBinder.h"

ROOK_SCRIPT_FACE(HULoading) {
    using rook::HULoading;
    rook::lua::ClassBuilder<HULoading>(env, "HULoading")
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
