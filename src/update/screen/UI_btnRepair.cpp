#include "update/screen/UI_btnRepair.h"

namespace rook {

std::shared_ptr<UI_btnRepair> UI_btnRepair::CreateInstance() { return Create<UI_btnRepair>("UI_btnRepair", URL); }

void UI_btnRepair::OnConstruct() {
    BeginMembers(*this);
    m_color = ControllerAt(0, "m_color");
    m_n7 = Child<ui::GImage>(0, "m_n7", "an image");
    m_n8 = Child<ui::GImage>(1, "m_n8", "an image");
}

}  // namespace rook
