#include "lua/ui/EmojiMgr.h"

#include "util/Log.h"

namespace rook {

EmojiMgr& EmojiMgr::getInstance() {
    static EmojiMgr manager;
    return manager;
}

void EmojiMgr::ClearAll() { Log::Debug("EmojiMgr.ClearAll"); }

}  // namespace rook
