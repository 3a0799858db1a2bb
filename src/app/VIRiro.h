#pragma once
// The framework component: added to the launcher's object when the game is entered. Its
// creation hooks sprite-atlas requests to the resource manager, loads the bundle manifest,
// registers the built-in fonts with the UI toolkit and runs the Lua entry script "Init".
// Other subsystems host their routines on it.

#include <map>
#include <memory>
#include <string>

#include "platform/engine/scene/Behaviour.h"

namespace rook {

class VIRiro : public engine::Behaviour {
    ROOK_COMPONENT(VIRiro)

public:
    // The component; set when it is created.
    static inline std::shared_ptr<VIRiro> Instance;

    // Built-in font resource path -> the name the UI knows it by.
    std::map<std::string, std::string> fontDict{
        {"fonts/ARVO-REGULAR", "Arvo"},
        {"fonts/ITCEDSCR", "Itcedscr"},
        {"fonts/NotoSerifThai-CondensedLight", "Thai"},
    };

protected:
    void Awake() override;

private:
    void RegisterFonts();
};

}  // namespace rook
