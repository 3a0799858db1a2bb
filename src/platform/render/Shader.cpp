/*
 * Keeps two process-wide tables, shaders by name and kernels by name, and answers lookups and
 * registrations against them. A shader holds only the names of its kernels, so running a pass
 * takes two steps: passKernel gives the name and FindKernel turns it into a function. Register
 * checks the passes against the kernel table, so a kernel of one's own has to go in through
 * RegisterKernel before a shader that uses it.
 */
#include "platform/render/Shader.h"

#include <map>

#include "platform/engine/device/Console.h"
#include "platform/render/Kernels.h"

namespace rook::render {
namespace {

std::map<std::string, Kernel, std::less<>> BuiltInKernels() {
    return {
        {"Copy", kernels::Copy},
        {"BoxHalve", kernels::BoxHalve},
        {"GaussianHalve", kernels::GaussianHalve},
        {"BilinearDouble", kernels::BilinearDouble},
    };
}

// Built on the first call; the reference lets ResetRegistry assign a fresh map over it.
std::map<std::string, Kernel, std::less<>>& Kernels() {
    static auto kernels = BuiltInKernels();
    return kernels;
}

std::map<std::string, std::shared_ptr<Shader>, std::less<>> BuiltIns() {
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    auto add = [&](std::string name, std::vector<std::string> passes) {
        // The name is copied here because the next line still moves it into the key.
        auto s = std::make_shared<Shader>(name, std::move(passes));
        shaders.emplace(std::move(name), std::move(s));
    };
    // These skip the check in Register, so each pass must match a key of BuiltInKernels.
    add("Hidden/BlitCopy", {"Copy"});
    add("UI/GaussianBlur", {"GaussianHalve", "BilinearDouble"});
    add("UI/BoxBlur", {"BoxHalve", "BilinearDouble"});
    add("Unlit/Texture", {"Copy"});
    return shaders;
}

std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Registry() {
    static auto shaders = BuiltIns();
    return shaders;
}

}  // namespace

Shader::Shader(std::string name, std::vector<std::string> passes) : name_(std::move(name)), passes_(std::move(passes)) {}

std::string Shader::passKernel(int pass) const {
    if (pass < 0 || pass >= passCount()) return "";
    return passes_[static_cast<std::size_t>(pass)];
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto it = Registry().find(name);
    if (it != Registry().end()) return it->second;
    engine::Console::Error("Shader.Find: no shader named '" + std::string(name) + "'");
    return nullptr;
}

bool Shader::Register(const std::shared_ptr<Shader>& shader) {
    if (!shader || shader->name().empty()) {
        engine::Console::Error("Shader: a shader needs a name");
        return false;
    }
    for (const auto& pass : shader->passes_) {
        if (!FindKernel(pass)) {
            engine::Console::Error("Shader '" + shader->name() + "': no kernel named '" + pass + "'");
            return false;
        }
    }
    // emplace leaves an existing entry alone, so the shader registered first keeps the name.
    if (!Registry().emplace(shader->name(), shader).second) {
        engine::Console::Error("Shader '" + shader->name() + "' is registered already");
        return false;
    }
    return true;
}

// Shaders already handed out live on through their shared pointers, but pointers got from
// FindKernel dangle after this.
void Shader::ResetRegistry() {
    Registry() = BuiltIns();
    Kernels() = BuiltInKernels();
}

bool Shader::RegisterKernel(std::string name, Kernel kernel) {
    if (name.empty() || !kernel) {
        engine::Console::Error("Shader: a kernel needs a name and a body");
        return false;
    }
    if (Kernels().count(name)) {
        engine::Console::Error("Shader: a kernel named '" + name + "' exists already");
        return false;
    }
    // Checked with count beforehand because a failed emplace may already have consumed the moved
    // name.
    Kernels().emplace(std::move(name), std::move(kernel));
    return true;
}

// Points into the map's own node, which later registrations do not move.
const Kernel* Shader::FindKernel(std::string_view name) {
    auto it = Kernels().find(name);
    return it == Kernels().end() ? nullptr : &it->second;
}

std::vector<std::string> Shader::KernelNames() {
    std::vector<std::string> names;
    for (const auto& [name, k] : Kernels()) names.push_back(name);
    return names;
}

}  // namespace rook::render
