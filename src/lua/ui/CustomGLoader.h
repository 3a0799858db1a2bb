#pragma once
// The UI's loader class, for now the least it must be for the launcher: a plain loader that the
// launcher installs as the toolkit's loader extension. It asks no script for external images
// yet, so it holds no script objects to drop.

#include "platform/ui/GLoader.h"

namespace rook {

class CustomGLoader : public ui::GLoader {
public:
    // Drops the script objects the loaders hold (a restart calls it).
    static void DisposeLuaTable();
};

}  // namespace rook
