#pragma once
// The alerts' close button, item "btnClose" of the "HotUpdate" package.

#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "update/screen/UI_Bound.h"

namespace rook {

class UI_btnClose : public ui::GButton, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5ea4wb";

    UI_btnClose() : UI_Bound("UI_btnClose") {}
    static std::shared_ptr<UI_btnClose> CreateInstance();

    std::shared_ptr<ui::Controller> m_button;
    std::shared_ptr<ui::GImage> m_n1;

protected:
    void OnConstruct() override;
};

}  // namespace rook
