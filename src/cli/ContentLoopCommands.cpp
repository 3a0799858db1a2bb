#include "cli/Commands.h"

namespace rook::cli {

void AddContentLoopCommands(CLI::App& app, Commands& commands) {
    AddCheckCommand(app, commands);
    AddPublishCommand(app, commands);
    AddInitCommand(app, commands);
}

}  // namespace rook::cli
