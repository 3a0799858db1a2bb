#pragma once
// The script-face reference kept in docs/lua/ (one file a family of classes), read back for
// the tests: each "## `Class`" heading opens a class, each table row "| `member` | kind |
// what it does |" is one member. Two checks stand on it: the binder's catalogue must equal
// the reference (a member lost in a refactor fails), and a family's members must be found by
// a script, walking from Lua, with the kinds the reference gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lua/bind/Callable.h"
#include "lua/bind/FaceCatalog.h"
#include "lua/bind/LuaEnv.h"

namespace rook::testing {

struct ReferenceClass {
    std::string family;  // the file's stem: "update" for docs/lua/update.md
    std::map<std::string, std::string> members;  // name -> kind
};

inline std::filesystem::path ReferenceFolder() { return std::filesystem::path(ROOK_SOURCE_DIR) / "docs" / "lua"; }

// Every class of the reference (or of one family's file), by name. A line that looks like a
// member row but does not parse, or a class or member given twice, is a test failure.
inline std::map<std::string, ReferenceClass> ReadReference(const std::string& family = {}) {
    std::map<std::string, ReferenceClass> classes;
    static const std::regex heading(R"(^## `([A-Za-z_][A-Za-z0-9_]*)`\s*$)");
    static const std::regex row(R"(^\|\s*`([^`]+)`\s*\|\s*([a-z ]+?)\s*\|\s*(\S.*?)\s*\|\s*$)");
    for (const auto& entry : std::filesystem::directory_iterator(ReferenceFolder())) {
        if (entry.path().extension() != ".md" || entry.path().stem() == "README") continue;
        if (!family.empty() && entry.path().stem() != family) continue;
        std::ifstream in(entry.path());
        std::string line;
        ReferenceClass* current = nullptr;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string where = entry.path().filename().string() + ":" + std::to_string(number);
            std::smatch m;
            if (std::regex_match(line, m, heading)) {
                auto [it, fresh] = classes.try_emplace(m[1].str(), ReferenceClass{entry.path().stem().string(), {}});
                EXPECT_TRUE(fresh) << where << ": class " << m[1] << " is given twice";
                current = &it->second;
            } else if (line.rfind("## ", 0) == 0 || line.rfind("# ", 0) == 0) {
                current = nullptr;
            } else if (current && line.rfind("| `", 0) == 0) {
                if (!std::regex_match(line, m, row)) {
                    ADD_FAILURE() << where << ": a member row that does not read as | `name` | kind | what it does |"
                                  << " (the text may not be empty)";
                    continue;
                }
                EXPECT_TRUE(current->members.emplace(m[1].str(), m[2].str()).second)
                    << where << ": member " << m[1] << " is given twice";
            }
        }
    }
    return classes;
}

// Lua walks a family's members and answers, member by member, the kind it finds. Class-level
// members are looked up on the global class table; instance members on the object that
// `instances[class]` (a Lua expression) makes, and are skipped for classes without one.
// `only`, when given, keeps the walk to those classes of the family (a class's own test).
// Answers "class.member: reference says X, Lua finds Y" lines, empty when all agree.
inline std::vector<std::string> WalkFamily(lua::LuaEnv& env, const std::string& family,
                                           const std::map<std::string, std::string>& instances,
                                           const std::set<std::string>& only = {}) {
    static const char* const kWalk = R"(
        local cls, obj, name, kind, boundKind = ...
        local function probe(owner, n)
            local ok, v = pcall(function() return owner[n] end)
            if not ok or v == nil then return 'missing' end
            return v
        end
        local function isEvent(v)
            if type(v) ~= 'userdata' then return false end
            local ok, add = pcall(function() return v.Add end)
            local ok2, remove = pcall(function() return v.Remove end)
            return ok and ok2 and type(add) == 'function' and type(remove) == 'function'
        end
        if kind == 'constructor' then
            local ok, err = pcall(cls)
            if not ok and tostring(err):find('cannot be created by scripts', 1, true) then return 'not callable' end
            return kind
        elseif kind == 'metamethod' then
            return kind  -- the instance metatable is hidden from scripts; the catalogue covers these
        elseif kind == 'value' then
            return math.type(cls[name]) == 'integer' and kind or type(cls[name])
        end
        local classLevel = kind == 'function' or kind == 'class field' or kind == 'writable class field'
            or kind == 'class event' or kind == 'enum'
        local owner = classLevel and cls or obj
        if kind == 'method' then owner = cls end
        if owner == nil then return kind end
        local v = probe(owner, name)
        local isField = kind:find('field', 1, true) ~= nil
        if v == 'missing' and isField then
            -- A field may read nil; assigning nil back tells a field that exists from none.
            local ok, err = pcall(function() owner[name] = nil end)
            local prefix = classLevel and 'class field' or 'field'
            if ok then return 'writable ' .. prefix end
            err = tostring(err)
            if err:find('read-only', 1, true) then return prefix end
            if err:find('has no field', 1, true) then return 'missing' end
            return 'writable ' .. prefix
        end
        if v == 'missing' then return 'missing' end
        if kind == 'function' or kind == 'method' then
            if type(v) ~= 'function' then return type(v) end
            if kind == 'method' and obj ~= nil and type(probe(obj, name)) ~= 'function' then return 'missing on the object' end
            -- Told apart by the binding, without calling: a raw C function could be either.
            local bound = boundKind(v)
            if bound == 0 then return kind end
            return bound == 2 and 'method' or 'function'
        end
        if kind == 'enum' then
            if type(v) ~= 'table' then return type(v) end
            for _, n in pairs(v) do if type(n) ~= 'number' then return 'table' end end
            return kind
        end
        if kind == 'event' or kind == 'class event' then return isEvent(v) and kind or type(v) end
        if type(v) == 'function' then
            -- A field may hold a function; only a field answers to assignment as one.
            local ok, err = pcall(function() owner[name] = v end)
            local prefix = classLevel and 'class field' or 'field'
            if ok and not classLevel then return 'writable ' .. prefix end
            if not ok and tostring(err):find('read-only', 1, true) then return prefix end
            if ok and classLevel and rawget(owner, name) == nil then return 'writable ' .. prefix end
            if ok then rawset(owner, name, nil) end  -- the class table took it as a script's own field
            return 'function'
        end
        local prefix = classLevel and 'class field' or 'field'
        if pcall(function() owner[name] = v end) then return 'writable ' .. prefix end
        return prefix
    )";
    lua::LuaRef walk = env.DoString(std::string("return function(...) ") + kWalk + " end", "=walk")[0];
    lua_pushcfunction(env.state(), [](lua_State* L) {
        lua_pushinteger(L, lua::detail::BoundKind(L, 1));
        return 1;
    });
    lua::LuaRef boundKind(env.state(), -1);
    lua_pop(env.state(), 1);
    std::vector<std::string> problems;
    bool any = false;
    std::set<std::string> unseen = only;
    for (const auto& [name, cls] : ReadReference(family)) {
        if (!only.empty() && !only.count(name)) continue;
        unseen.erase(name);
        any = true;
        lua::LuaRef table = env.Global(name);
        if (table.isNil()) {
            problems.push_back(name + ": no global of that name");
            continue;
        }
        lua::LuaRef obj;
        if (auto it = instances.find(name); it != instances.end()) {
            obj = env.DoString("return " + it->second, "=instance")[0];
            if (obj.isNil()) problems.push_back(name + ": the instance expression " + it->second + " answers nil");
        }
        for (const auto& [member, kind] : cls.members) {
            const std::string found = walk.Call<std::string>(table, obj, member, kind, boundKind);
            if (found != kind) problems.push_back(name + "." + member + ": the reference says " + kind + ", Lua finds " + found);
        }
    }
    if (!any) problems.push_back("the reference has no class of family " + family);
    for (const auto& name : unseen) problems.push_back(name + ": not a class of docs/lua/" + family + ".md");
    return problems;
}

// The catalogue of a fresh environment against the reference: answers one line a difference.
inline std::vector<std::string> CompareWithReference(lua::LuaEnv& env) {
    std::vector<std::string> problems;
    std::map<std::string, ReferenceClass> reference = ReadReference();
    std::set<std::string> seen;
    for (const lua::FaceClass& c : lua::FaceCatalog(env.state())) {
        seen.insert(c.name);
        auto it = reference.find(c.name);
        if (it == reference.end()) {
            problems.push_back(c.name + ": bound but not in docs/lua/");
            continue;
        }
        std::map<std::string, std::string> bound;
        for (const lua::FaceMember& m : c.members) bound[m.name] = lua::KindName(m.kind);
        for (const auto& [member, kind] : bound) {
            auto r = it->second.members.find(member);
            if (r == it->second.members.end()) {
                problems.push_back(c.name + "." + member + " (" + kind + "): bound but not in docs/lua/" + it->second.family + ".md");
            } else if (r->second != kind) {
                problems.push_back(c.name + "." + member + ": bound as " + kind + ", docs/lua/" + it->second.family +
                                   ".md says " + r->second);
            }
        }
        for (const auto& [member, kind] : it->second.members) {
            if (!bound.count(member)) {
                problems.push_back(c.name + "." + member + " (" + kind + "): in docs/lua/" + it->second.family +
                                   ".md but not bound");
            }
        }
    }
    for (const auto& [name, cls] : reference) {
        if (!seen.count(name)) problems.push_back(name + ": in docs/lua/" + cls.family + ".md but not bound");
    }
    return problems;
}

}  // namespace rook::testing
