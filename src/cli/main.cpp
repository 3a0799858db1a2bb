// The rook command: one executable, one subcommand per job.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "cli/Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Rook: the native client shell of a Lua-scripted world-map game, headless on Linux."};
    app.set_version_flag("--version", std::string("rook ") + ROOK_VERSION);
    app.require_subcommand(1);
    rook::cli::Commands commands;
    rook::cli::AddRunCommand(app, commands);
    rook::cli::AddPackCommand(app, commands);
    rook::cli::AddServeCommand(app, commands);
    rook::cli::AddDemoCommand(app, commands);
    rook::cli::AddDocCommand(app, commands);
    rook::cli::AddContentLoopCommands(app, commands);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    try {
        return commands.Execute();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rook: %s\n", e.what());
        return 1;
    }
}
