// rook doc lua: the script face as the binder knows it, for scripters and for the reference
// kept in docs/lua/ (--markdown prints the tables that reference is written in).

#include <cstdio>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "lua/bind/FaceCatalog.h"
#include "lua/bind/LuaEnv.h"
#include "lua/bind/modules/BuiltinModules.h"

namespace rook::cli {

namespace {

struct DocSettings {
    bool markdown = false;
    std::string only;  // one class
};

void PrintText(const lua::FaceClass& c) {
    std::printf("%s %s%s%s\n", c.enumeration ? "enum" : "class", c.name.c_str(), c.base.empty() ? "" : " : ",
                c.base.c_str());
    for (const lua::FaceMember& m : c.members) std::printf("  %-22s %s\n", lua::KindName(m.kind), m.name.c_str());
}

void PrintMarkdown(const lua::FaceClass& c) {
    std::printf("## `%s`\n\n", c.name.c_str());
    if (!c.base.empty()) std::printf("Inherits the members of `%s`.\n\n", c.base.c_str());
    std::printf("| member | kind | what it does |\n|---|---|---|\n");
    for (const lua::FaceMember& m : c.members) std::printf("| `%s` | %s | |\n", m.name.c_str(), lua::KindName(m.kind));
    std::printf("\n");
}

// The built-in modules' tables, one level deep: their libraries document them.
void PrintModules(lua::LuaEnv& env) {
    lua::LuaRef list = env.DoString(R"(
        local out = {}
        for _, name in ipairs({'CJson', 'pb', 'sqlite'}) do
            local ok, m = pcall(require, name)
            local keys = {}
            if ok and type(m) == 'table' then
                for k, v in pairs(m) do keys[#keys + 1] = string.format('  %-22s %s', type(v), tostring(k)) end
            end
            table.sort(keys, function(a, b) return a:sub(25) < b:sub(25) end)
            out[#out + 1] = 'module ' .. name .. '\n' .. table.concat(keys, '\n')
        end
        return table.concat(out, '\n')
    )", "=doc")[0];
    std::printf("%s\n", list.As<std::string>().c_str());
}

int Doc(const DocSettings& settings) {
    lua::LuaEnv env;
    lua::RegisterBuiltinModules(env);
    bool found = false;
    for (const lua::FaceClass& c : lua::FaceCatalog(env.state())) {
        if (!settings.only.empty() && c.name != settings.only) continue;
        found = true;
        settings.markdown ? PrintMarkdown(c) : PrintText(c);
    }
    if (settings.only.empty() && !settings.markdown) PrintModules(env);
    if (!settings.only.empty() && !found) {
        std::fprintf(stderr, "rook doc lua: no class named %s on the script face\n", settings.only.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

void AddDocCommand(CLI::App& app, Commands& commands) {
    auto settings = std::make_shared<DocSettings>();
    auto* doc = app.add_subcommand("doc", "Print reference material of the shell");
    doc->require_subcommand(1);
    auto* luaFace = doc->add_subcommand(
        "lua", "Every class, enumeration and built-in module on the script face, with its members and their kinds");
    luaFace->add_flag("--markdown", settings->markdown, "Print the classes as the tables of the docs/lua reference");
    luaFace->add_option("--class", settings->only, "Only this class");
    luaFace->callback([&commands, settings] { commands.chosen = [settings] { return Doc(*settings); }; });
}

}  // namespace rook::cli
