#include "update/screen/UI_progressBar.h"

namespace rook {

std::shared_ptr<UI_progressBar> UI_progressBar::CreateInstance() {
    return Create<UI_progressBar>("UI_progressBar", URL);
}

void UI_progressBar::OnConstruct() {
    BeginMembers(*this);
    m_n6 = Child<ui::GImage>(0, "m_n6", "an image");
    m_bar = Child<ui::GImage>(1, "m_bar", "an image");
    m__graphSparking = Child<ui::GGraph>(2, "m__graphSparking", "a graph");
}

}  // namespace rook
