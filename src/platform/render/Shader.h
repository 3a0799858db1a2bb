#pragma once
// A shader as the stand-in runs it: a name and numbered passes, each pass one named CPU kernel
// (docs/rendering.md lists them). Shaders are content: the built-in ones are found by name, and
// content may register more from kernels that exist.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rook::render {

class PixelSource;
class RenderTexture;

// Draws the whole of `src` into the whole of `dst`.
using Kernel = std::function<void(const PixelSource& src, RenderTexture& dst)>;

class Shader {
public:
    Shader(std::string name, std::vector<std::string> passes);

    const std::string& name() const { return name_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    // "" for a pass that does not exist.
    std::string passKernel(int pass) const;

    // A registered shader, else null with an error naming it.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Refused (false, error) when a pass names no kernel or the name is taken.
    static bool Register(const std::shared_ptr<Shader>& shader);
    // A kernel of the platform's own (a device's, a tool's); refused for a name taken.
    static bool RegisterKernel(std::string name, Kernel kernel);
    // Back to the built-in shaders and kernels only.
    static void ResetRegistry();

    // The kernel of that name, or null.
    static const Kernel* FindKernel(std::string_view name);
    static std::vector<std::string> KernelNames();

private:
    std::string name_;
    std::vector<std::string> passes_;
};

}  // namespace rook::render
