#include "platform/engine/scene/TemplateReader.h"

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Guard.h"
#include "platform/engine/math/Math.h"

namespace rook::engine {
namespace {

using Json = AssetJson::Json;

class Builder {
public:
    Builder(std::string asset, AssetLookup lookup) : asset_(std::move(asset)), lookup_(std::move(lookup)) {}

    std::shared_ptr<GameObject> Build(const Json& node, const std::shared_ptr<Transform>& parent,
                                      const std::string& parentPath, int depth) {
        std::string name = AssetJson::Text(node, "name", parent ? "GameObject" : asset_, Where(parentPath));
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string what = Where(path);
        auto go = GameObject::CreateTemplate(std::move(name));
        if (parent) go->transform()->SetParent(parent, false);
        auto t = go->transform();
        t->SetLocalPosition(AssetJson::Vec3(node, "position", kVectorZero, what));
        t->SetLocalEulerAngles(AssetJson::Vec3(node, "rotation", kVectorZero, what));
        t->SetLocalScale(AssetJson::Vec3(node, "scale", kVectorOne, what));
        go->SetLayer(AssetJson::Integer(node, "layer", 0, what));
        go->SetActive(AssetJson::Flag(node, "active", true, what));

        const auto& components = AssetJson::List(node, "components", what);
        for (std::size_t i = 0; i < components.size(); ++i) AddComponent(*go, components[i], what, i);

        const auto& children = AssetJson::List(node, "children", what);
        if (!children.empty() && depth >= TemplateReader::kMaxDepth) {
            Console::Warning(what + ": objects nested deeper than " + std::to_string(TemplateReader::kMaxDepth) +
                             " levels are left out");
            return go;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!children[i].is_object()) {
                Console::Warning(what + ": child " + std::to_string(i) + " is not an object; left out");
                continue;
            }
            Build(children[i], t, path, depth + 1);
        }
        return go;
    }

private:
    std::string Where(const std::string& path) const {
        return "Template '" + asset_ + "'" + (path.empty() ? "" : " object '" + path + "'");
    }

    void AddComponent(GameObject& go, const Json& entry, const std::string& what, std::size_t index) {
        const std::string entryWhat = what + " component " + std::to_string(index);
        const std::string type = AssetJson::Text(entry, "type", "", entryWhat);
        if (!entry.is_object() || type.empty()) {
            Console::Warning(entryWhat + ": a component needs an object with a \"type\"; left out");
            return;
        }
        if (type == "Transform") {
            Console::Warning(entryWhat +
                             ": the Transform is described by the object's own position, rotation and "
                             "scale; left out");
            return;
        }
        if (!ComponentRegistry::Contains(type)) {
            Console::Warning(what + ": the component type '" + type + "' is not registered; left out");
            return;
        }
        auto component = go.AddComponent(type);
        if (!component) return;  // AddComponent said why
        const Json& fields = AssetJson::Map(entry, "fields", what + " component '" + type + "'");
        Guard::Run(*component, "Deserialize", [&] { component->Deserialize(fields); });
        if (lookup_) Guard::Run(*component, "LinkAssets", [&] { component->LinkAssets(fields, lookup_); });
        if (auto behaviour = std::dynamic_pointer_cast<Behaviour>(component)) {
            behaviour->SetEnabled(AssetJson::Flag(entry, "enabled", true, what + " component '" + type + "'"));
        }
    }

    std::string asset_;
    AssetLookup lookup_;
};

}  // namespace

std::shared_ptr<GameObject> TemplateReader::Read(std::string_view bytes, const std::string& assetName,
                                                 const AssetLookup& lookup) {
    auto json = AssetJson::Parse(bytes, "Template '" + assetName + "'");
    if (!json) return nullptr;
    return Builder(assetName, lookup).Build(*json, nullptr, "", 0);
}

}  // namespace rook::engine
