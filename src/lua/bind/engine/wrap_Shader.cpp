// Shaders for scripts: found by name, with their numbered passes.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/render/Shader.h"

ROOK_SCRIPT_FACE(Shader) {
    using rook::render::Shader;
    rook::lua::ClassBuilder<Shader>(env, "Shader")
        .Function("Find", [](const std::string& name) { return Shader::Find(name); })
        .Property("name", &Shader::name)
        .Property("passCount", &Shader::passCount)
        .Method("GetPassKernel", &Shader::passKernel);
}
