#include "update/screen/UI_btnCS.h"

namespace rook {

std::shared_ptr<UI_btnCS> UI_btnCS::CreateInstance() { return Create<UI_btnCS>("UI_btnCS", URL); }

void UI_btnCS::OnConstruct() {
    BeginMembers(*this);
    m_color = ControllerAt(0, "m_color");
    m_n7 = Child<ui::GImage>(0, "m_n7", "an image");
    m_n8 = Child<ui::GImage>(1, "m_n8", "an image");
}

}  // namespace rook
