#pragma once
// The screen's data-repair button, item "btnRepair" of the "HotUpdate" package.

#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "update/screen/UI_Bound.h"

namespace rook {

class UI_btnRepair : public ui::GButton, public UI_Bound {
public:
    static constexpr const char* URL = "ui://7j8fcjo5f6d3t";

    UI_btnRepair() : UI_Bound("UI_btnRepair") {}
    static std::shared_ptr<UI_btnRepair> CreateInstance();

    std::shared_ptr<ui::Controller> m_color;
    std::shared_ptr<ui::GImage> m_n7;
    std::shared_ptr<ui::GImage> m_n8;

protected:
    void OnConstruct() override;
};

}  // namespace rook
