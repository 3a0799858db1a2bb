#pragma once
// The screen's progress bar, item "progressBar" of the "HotUpdate" package.

#include <memory>

#include "platform/ui/GImage.h"
#include "platform/ui/GProgressBar.h"
#include "update/screen/UI_Bound.h"

namespace rook {

class UI_progressBar : public ui::GProgressBar, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5tp5n2";

    UI_progressBar() : UI_Bound("UI_progressBar") {}
    static std::shared_ptr<UI_progressBar> CreateInstance();

    std::shared_ptr<ui::GImage> m_n6;
    std::shared_ptr<ui::GImage> m_bar;
    std::shared_ptr<ui::GGraph> m__graphSparking;

protected:
    void OnConstruct() override;
};

}  // namespace rook
