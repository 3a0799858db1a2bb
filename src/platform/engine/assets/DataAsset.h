#pragma once
// Data assets: plain records that content ships and code fills (".asset" entries,
// docs/formats.md). Each kind derives from DataAsset, names itself with a kDataType and
// registers with Register<T>(), which lets a bundle build it from {"type": ..., "fields": ...}.
// Filling one in memory changes only that copy; Save writes it back in the same form.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

class DataAsset : public Object {
public:
    static constexpr std::string_view kTypeName = "DataAsset";
    // Larger descriptions are refused: they come from outside.
    static constexpr std::size_t kMaxBytes = 256u << 20;

    std::string_view TypeName() const override { return kTypeName; }
    // The registered kind, "type" in the file.
    virtual std::string_view dataType() const = 0;

    // Malformed fields are warned about, naming the asset, and keep their defaults.
    virtual void ReadFields(const nlohmann::json& fields) = 0;
    virtual nlohmann::json WriteFields() const = 0;

    // {"type": ..., "fields": ...} as JSON text.
    std::string ToJson() const;
    // Writes ToJson() to `path`, replacing the file atomically. False, with an error, when it
    // cannot be written.
    bool Save(const std::string& path) const;

    template <class T>
    static void Register() {
        Factories()[std::string(T::kDataType)] = [] { return std::make_shared<T>(); };
    }
    // A new, empty record of a registered kind; null, with an error, for another name.
    static std::shared_ptr<DataAsset> CreateInstance(std::string_view dataType);
    // From a ".asset" entry; null, with an error, when it is not JSON, too large, or names a
    // kind nobody registered.
    static std::shared_ptr<DataAsset> FromJson(std::string_view bytes, const std::string& name);

protected:
    explicit DataAsset(std::string name = "") : Object(std::move(name)) {}

private:
    using Factory = std::function<std::shared_ptr<DataAsset>()>;
    static std::map<std::string, Factory, std::less<>>& Factories();
};

}  // namespace rook::engine
