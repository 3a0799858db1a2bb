#pragma once
// The hot-update screen itself, item "HotUpdate" of the "HotUpdate" package: background,
// progress bar, the upper status line and the lower tip line, and the screen's two buttons.

#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"
#include "update/screen/UI_Bound.h"
#include "update/screen/UI_progressBar.h"

namespace rook {

class UI_HotUpdate : public ui::GComponent, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5tp5n0";
    // The form the next screen is built in: animated (true) or still.
    static inline bool m_isPlay = true;

    UI_HotUpdate() : UI_Bound("UI_HotUpdate") {}
    static std::shared_ptr<UI_HotUpdate> CreateInstance(bool isPlay);

    std::shared_ptr<ui::GLoader> m__bg;
    std::shared_ptr<UI_progressBar> m_progressBar;
    std::shared_ptr<ui::GTextField> m_txtUp;
    std::shared_ptr<ui::GTextField> m_textDown;
    std::shared_ptr<ui::GTextField> m_textC;
    std::shared_ptr<ui::GButton> m_btnMiniCS;
    std::shared_ptr<ui::GButton> m_btnRepair;
    std::shared_ptr<ui::Controller> m_c1;
    std::shared_ptr<ui::Controller> m_miniGame;
    std::shared_ptr<ui::Transition> m_showTips;
    std::shared_ptr<ui::Transition> m_closeTips;

protected:
    void OnConstruct() override;
};

}  // namespace rook
