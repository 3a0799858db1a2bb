#pragma once
// The alerts' text button, item "btn_loading" of the "HotUpdate" package.

#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GTextField.h"
#include "update/screen/UI_Bound.h"

namespace rook {

class UI_btn_loading : public ui::GButton, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5ap2qa";

    UI_btn_loading() : UI_Bound("UI_btn_loading") {}
    static std::shared_ptr<UI_btn_loading> CreateInstance();

    std::shared_ptr<ui::Controller> m_color;
    std::shared_ptr<ui::GImage> m_n7;
    std::shared_ptr<ui::GImage> m_n8;
    std::shared_ptr<ui::GTextField> m_title;

protected:
    void OnConstruct() override;
};

}  // namespace rook
