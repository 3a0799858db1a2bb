/*
 * Gives the loading screen's methods empty bodies, so callers such as the pre-release transfer can
 * report tips and progress while nothing is shown and no state changes.
 */
#include "update/HULoading.h"

// Placeholder bodies until the screen is built.
namespace rook {
void HULoading::Open() {}
void HULoading::Close() {}
void HULoading::SetLoadingTipUp(const std::string&) {}
void HULoading::SetLoadingTip(const std::string&) {}
void HULoading::setProgress(double) {}
void HULoading::SetLoadingPercent(float, int64_t, int64_t) {}
void HULoading::SetTransferPercent(int32_t, int32_t) {}
void HULoading::SetFileCheckPercent(int32_t, int32_t) {}
void HULoading::AlertUpdateApp() {}
void HULoading::AlertLoginFailed(const std::string&) {}
void HULoading::OnBtnRepairClick() {}
void HULoading::OnBtnCSClick() {}
void HULoading::ClosePlay() {}
}  // namespace rook
