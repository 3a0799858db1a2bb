// The loaded-asset registry for scripts. Its operations are per asset type; a script names the
// type as the last argument ("TextAsset", "Texture2D", ...), or, where an object is given
// (Add, Release), the object's own type decides. Objects come and go as engine objects.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/scene/GameObject.h"
#include "resources/LoadedSAssets.h"

namespace {

using rook::LoadedSAssets;
namespace engine = rook::engine;
using ObjectPtr = std::shared_ptr<engine::Object>;

template <class T>
struct Type {
    using type = T;
};

// Runs `f` with the registry type named `name`, in the registry's order of types.
template <class F>
auto ByName(std::string_view name, std::string_view operation, F&& f) {
    if (name == engine::GameObject::kTypeName) return f(Type<engine::GameObject>{});
    if (name == engine::Texture2D::kTypeName) return f(Type<engine::Texture2D>{});
    if (name == engine::Material::kTypeName) return f(Type<engine::Material>{});
    if (name == engine::SpriteAtlas::kTypeName) return f(Type<engine::SpriteAtlas>{});
    if (name == engine::Sprite::kTypeName) return f(Type<engine::Sprite>{});
    if (name == engine::TextAsset::kTypeName) return f(Type<engine::TextAsset>{});
    if (name == engine::AudioClip::kTypeName) return f(Type<engine::AudioClip>{});
    if (name == engine::AnimationClip::kTypeName) return f(Type<engine::AnimationClip>{});
    if (name == engine::RuntimeAnimatorController::kTypeName) return f(Type<engine::RuntimeAnimatorController>{});
    throw rook::lua::LuaError("LoadedSAssets." + std::string(operation) + ": '" + std::string(name) +
                              "' is not a registered asset type");
}

// The type of a given object, which must be alive and of a registered type.
std::string TypeOf(const ObjectPtr& obj, std::string_view operation) {
    if (!obj) throw rook::lua::LuaError("LoadedSAssets." + std::string(operation) + ": no object given");
    return std::string(obj->TypeName());
}

template <class T>
std::shared_ptr<T> As(const ObjectPtr& obj) {
    return std::dynamic_pointer_cast<T>(obj);
}

}  // namespace

ROOK_SCRIPT_FACE(LoadedSAssets) {
    using SV = std::string_view;
    rook::lua::ClassBuilder<LoadedSAssets>(env, "LoadedSAssets")
        .Function("Contains", [](SV relPath, SV type) {
            return ByName(type, "Contains", [&](auto t) { return LoadedSAssets::Contains<typename decltype(t)::type>(relPath); });
        })
        .Function("Get", [](SV relPath, SV type) -> ObjectPtr {
            return ByName(type, "Get", [&](auto t) -> ObjectPtr { return LoadedSAssets::Get<typename decltype(t)::type>(relPath); });
        })
        .Function("Add", [](SV relPath, const ObjectPtr& obj, std::optional<std::string> bundlePath) {
            ByName(TypeOf(obj, "Add"), "Add", [&](auto t) {
                using T = typename decltype(t)::type;
                LoadedSAssets::Add<T>(relPath, As<T>(obj), bundlePath.value_or(""));
            });
        })
        .Function("Release", [](const ObjectPtr& obj) {
            return ByName(TypeOf(obj, "Release"), "Release",
                          [&](auto t) { return LoadedSAssets::Release<typename decltype(t)::type>(As<typename decltype(t)::type>(obj)); });
        })
        .Function("UnloadAsset", [](SV relPath, SV type) -> ObjectPtr {
            return ByName(type, "UnloadAsset",
                          [&](auto t) -> ObjectPtr { return LoadedSAssets::UnloadAsset<typename decltype(t)::type>(relPath); });
        })
        .Function("Del", [](SV relPath, SV type) {
            ByName(type, "Del", [&](auto t) { LoadedSAssets::Del<typename decltype(t)::type>(relPath); });
        })
        .Function("Clean", [](SV type) { ByName(type, "Clean", [](auto t) { LoadedSAssets::Clean<typename decltype(t)::type>(); }); })
        .Function("Count", [](SV type) {
            return ByName(type, "Count", [](auto t) { return LoadedSAssets::Count<typename decltype(t)::type>(); });
        });
}
