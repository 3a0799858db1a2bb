#pragma once
// The screen's customer-service button, item "btnCS" of the "HotUpdate" package.

#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "update/screen/UI_Bound.h"

namespace rook {

class UI_btnCS : public ui::GButton, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5f6d3r";

    UI_btnCS() : UI_Bound("UI_btnCS") {}
    static std::shared_ptr<UI_btnCS> CreateInstance();

    std::shared_ptr<ui::Controller> m_color;
    std::shared_ptr<ui::GImage> m_n7;
    std::shared_ptr<ui::GImage> m_n8;

protected:
    void OnConstruct() override;
};

}  // namespace rook
