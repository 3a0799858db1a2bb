/*
 * Declares a component that is at once a toolkit object and a UI_Bound, which supplies the checked
 * member lookup. The factory registered for URL constructs it empty, and OnConstruct then fills
 * the members.
 */
#pragma once
// The two-button alert, item "Alert" of the "HotUpdate" package: store update and failed
// update check.

#include <memory>

#include "platform/ui/GComponent.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"
#include "update/screen/UI_Bound.h"
#include "update/screen/UI_btnClose.h"
#include "update/screen/UI_btn_loading.h"

namespace rook {

class UI_Alert : public ui::GComponent, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5tp5n5";

    UI_Alert() : UI_Bound("UI_Alert") {}
    static std::shared_ptr<UI_Alert> CreateInstance();

    // Null until OnConstruct has run; an object obtained from CreateInstance has all of these set.
    std::shared_ptr<ui::Controller> m_c1;
    std::shared_ptr<ui::GLoader> m_bgMask;
    std::shared_ptr<ui::GLoader> m_bg;
    std::shared_ptr<UI_btnClose> m_btnClose;
    std::shared_ptr<UI_btn_loading> m_btnRight;
    std::shared_ptr<UI_btn_loading> m_btnLeft;
    std::shared_ptr<ui::GTextField> m_content;

protected:
    void OnConstruct() override;
};

}  // namespace rook
