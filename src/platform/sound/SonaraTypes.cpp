#include "platform/sound/SonaraTypes.h"

namespace rook::sound {

std::string_view ResultName(SonaraResult result) {
    switch (result) {
        case SonaraResult::Success: return "Success";
        case SonaraResult::Fail: return "Fail";
        case SonaraResult::NotInitialized: return "NotInitialized";
        case SonaraResult::InvalidParameter: return "InvalidParameter";
        case SonaraResult::FileNotFound: return "FileNotFound";
        case SonaraResult::InvalidBank: return "InvalidBank";
        case SonaraResult::BankAlreadyLoaded: return "BankAlreadyLoaded";
        case SonaraResult::BankNotLoaded: return "BankNotLoaded";
        case SonaraResult::UnknownEmitter: return "UnknownEmitter";
        case SonaraResult::UnknownListener: return "UnknownListener";
        case SonaraResult::PathNotFound: return "PathNotFound";
    }
    return "Unknown";
}

}  // namespace rook::sound
