#pragma once
// Each subcommand registers its options and the action that runs when it was chosen.

#include <CLI/CLI.hpp>

#include <functional>

namespace rook::cli {

struct Commands {
    std::function<int()> chosen;
    int Execute() const { return chosen ? chosen() : 0; }
};

void AddRunCommand(CLI::App& app, Commands& commands);
void AddPackCommand(CLI::App& app, Commands& commands);
void AddServeCommand(CLI::App& app, Commands& commands);
void AddDemoCommand(CLI::App& app, Commands& commands);
void AddDocCommand(CLI::App& app, Commands& commands);
void AddCheckCommand(CLI::App& app, Commands& commands);
void AddPublishCommand(CLI::App& app, Commands& commands);
void AddInitCommand(CLI::App& app, Commands& commands);
// check, publish and init: the way from editing content to seeing it run.
void AddContentLoopCommands(CLI::App& app, Commands& commands);

}  // namespace rook::cli
