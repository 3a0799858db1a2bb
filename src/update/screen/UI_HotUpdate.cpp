#include "update/screen/UI_HotUpdate.h"

namespace rook {

std::shared_ptr<UI_HotUpdate> UI_HotUpdate::CreateInstance(bool isPlay) {
    m_isPlay = isPlay;
    return Create<UI_HotUpdate>("UI_HotUpdate", URL);
}

void UI_HotUpdate::OnConstruct() {
    BeginMembers(*this);
    m__bg = Child<ui::GLoader>(0, "m__bg", "a loader");
    m_progressBar = Child<UI_progressBar>(1, "m_progressBar", "a UI_progressBar");
    m_txtUp = Child<ui::GTextField>(2, "m_txtUp", "a text field");
    m_textDown = Child<ui::GTextField>(3, "m_textDown", "a text field");
    m_textC = Child<ui::GTextField>(8, "m_textC", "a text field");
    m_btnMiniCS = Child<ui::GButton>(10, "m_btnMiniCS", "a button");
    m_btnRepair = Child<ui::GButton>(11, "m_btnRepair", "a button");
    m_c1 = ControllerNamed("c1", "m_c1");
    m_miniGame = ControllerNamed("miniGame", "m_miniGame");
    m_showTips = TransitionAt(0, "m_showTips");
    m_closeTips = TransitionAt(1, "m_closeTips");
    if (!bound()) return;

    // A restart holds the game at time scale 0; the screen's animations hold with it.
    m_showTips->SetIgnoreEngineTimeScale(false);
    m_closeTips->SetIgnoreEngineTimeScale(false);
    m_c1->SetSelectedIndex(m_isPlay ? 1 : 0);
    if (m_isPlay) m_showTips->Play();
}

}  // namespace rook
