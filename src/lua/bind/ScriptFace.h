#pragma once
// The registry of script faces: each subsystem exposes its classes in one file beside them,
//
//     // wrap_Version.cpp
//     ROOK_SCRIPT_FACE(Version) {
//         ClassBuilder<Version>(env, "Version").Constructor<std::string>() ...;
//     }
//
// and every new LuaEnv installs all registered faces, in the order of their names.
//
// A face registers itself from a static object, which a linker drops from a static library
// when nothing else refers to its file: a target whose faces live in a static library links
// that library whole (CMake: LINK_LIBRARY_OVERRIDE_<lib> WHOLE_ARCHIVE, see docs/lua-binding.md).

#include <string>
#include <vector>

namespace rook::lua {

class LuaEnv;

class ScriptFace {
public:
    using Install = void (*)(LuaEnv& env);

    ScriptFace(const char* name, Install install);

    // Installs every face; a face that fails throws std::logic_error naming it.
    static void InstallAll(LuaEnv& env);
    static std::vector<std::string> Names();
};

}  // namespace rook::lua

#define ROOK_SCRIPT_FACE(Name)                                                                         \
    static void RookInstallScriptFace_##Name(::rook::lua::LuaEnv& env);                                \
    static const ::rook::lua::ScriptFace rookScriptFace_##Name(#Name, &RookInstallScriptFace_##Name); \
    static void RookInstallScriptFace_##Name([[maybe_unused]] ::rook::lua::LuaEnv& env)
