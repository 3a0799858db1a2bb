#include "lua/ui/CustomGLoader.h"

#include "util/Log.h"

namespace rook {

void CustomGLoader::DisposeLuaTable() { Log::Debug("CustomGLoader.DisposeLuaTable"); }

}  // namespace rook
