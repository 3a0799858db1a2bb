#include "platform/ui/EmojiTable.h"

namespace rook::ui {

EmojiMap& EmojiTable::Shared() {
    static EmojiMap table;
    return table;
}

}  // namespace rook::ui
