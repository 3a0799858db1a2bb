#pragma once
// The hot-update screen: from the first frame until the game scripts take over, a full-screen
// component of the UI package "HotUpdate" with a progress bar, an upper status line and a
// lower tip line, and its alerts (store update, check failed, data repair). Class-wide; every
// text operation does nothing while the screen is closed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace rook {

class UI_HotUpdate;

class HULoading {
public:
    static inline std::shared_ptr<UI_HotUpdate> ins;
    static inline bool packageAdded = false;
    static inline bool insPlay = true;
    // Milestones reported since the screen was opened.
    static inline std::map<int32_t, bool> reported;

    static void Open();
    static void Close();
    static void SetLoadingTipUp(const std::string& tip);
    static void SetLoadingTip(const std::string& tip);
    static void setProgress(double percent);
    static void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
    static void SetTransferPercent(int32_t transferred, int32_t total);
    static void SetFileCheckPercent(int32_t transferred, int32_t total);
    static void AlertUpdateApp();
    static void AlertLoginFailed(const std::string& errCode);
    static void OnBtnRepairClick();
    static void OnBtnCSClick();
    static void ClosePlay();

private:
    // The open screen, null while closed (a screen disposed with the UI stage counts as closed).
    static UI_HotUpdate* Screen();
    static void ReportMilestone(float percent);
    static std::string formatPercent(float p);
    static std::string formatSize(float d, float t);
};

}  // namespace rook
