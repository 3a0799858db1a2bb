// The rook command: one executable, one subcommand per job.

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"

namespace {

// What a command line gets wrong is a usage error, whatever kind the parser found.
constexpr int kUsageExit = 2;

// The parser names what it did not expect in a sentence; a user looks for the option's name.
void ReportExtras(const CLI::ExtrasError& e) {
    std::string_view text = e.what();
    if (auto colon = text.find(": "); colon != std::string_view::npos) text.remove_prefix(colon + 2);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string item(text.substr(start, end - start));
        if (!item.empty()) {
            std::fprintf(stderr, "rook: unknown %s %s\n", item.front() == '-' ? "option" : "argument", item.c_str());
        }
        start = end + 1;
    }
}

// An option the chosen command does not have, looked for before parsing: the parser would
// report a missing required argument first and hide it. Answers "" when every option is known.
std::string FirstUnknownOption(const CLI::App& app, const CLI::App& command, int argc, char** argv) {
    // The command and the nested commands named after it ("doc lua"): their options all count.
    std::vector<const CLI::App*> chain{&app, &command};
    for (int i = 2; i < argc; ++i) {
        std::string_view token = argv[i];
        if (token == "--") break;
        if (token.size() < 2 || token.front() != '-') {
            for (const auto* sub : chain.back()->get_subcommands([](const CLI::App*) { return true; }))
                if (sub->check_name(std::string(token))) {
                    chain.push_back(sub);
                    break;
                }
            continue;
        }
        // A negative number is a value ("--seconds -1"), left to the option's own check.
        if (std::isdigit(static_cast<unsigned char>(token[1])) || token[1] == '.') continue;
        std::string name(token.substr(0, token.find('=')));
        // Short flags may be bundled ("-hv"); the parser judges those.
        if (name.size() > 2 && name[1] != '-') continue;
        bool known = false;
        for (const auto* level : chain) known = known || level->get_option_no_throw(name) != nullptr;
        if (!known) return name;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Rook: the native client shell of a Lua-scripted world-map game, headless on Linux."};
    app.set_version_flag("--version", std::string("rook ") + ROOK_VERSION);
    app.require_subcommand(1);
    app.footer("Exit codes: 0 done, 1 failed, 2 usage error; `rook run --help` lists the run's own.");
    rook::cli::Commands commands;
    rook::cli::AddRunCommand(app, commands);
    rook::cli::AddPackCommand(app, commands);
    rook::cli::AddServeCommand(app, commands);
    rook::cli::AddDemoCommand(app, commands);
    rook::cli::AddDocCommand(app, commands);
    rook::cli::AddContentLoopCommands(app, commands);
    // A first word that is no option and no command would otherwise read as "a subcommand is
    // required".
    if (argc > 1 && argv[1][0] != '-') {
        const CLI::App* command = nullptr;
        std::string names;
        const CLI::App& all = app;
        for (const auto* sub : all.get_subcommands([](const CLI::App*) { return true; })) {
            if (sub->check_name(argv[1])) command = sub;
            names += (names.empty() ? "" : ", ") + sub->get_name();
        }
        if (!command) {
            std::fprintf(stderr, "rook: unknown command %s (commands: %s)\n", argv[1], names.c_str());
            return kUsageExit;
        }
        if (const std::string unknown = FirstUnknownOption(app, *command, argc, argv); !unknown.empty()) {
            std::fprintf(stderr, "rook %s: unknown option %s\n", command->get_name().c_str(), unknown.c_str());
            return kUsageExit;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        ReportExtras(e);
        return kUsageExit;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsageExit;
    }
    try {
        return commands.Execute();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rook: %s\n", e.what());
        return 1;
    }
}
