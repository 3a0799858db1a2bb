#include "lua/bind/modules/PbSchema.h"

#include <climits>
#include <set>
#include <utility>
#include <vector>

namespace rook::lua {

namespace pb = google::protobuf;

namespace {

class FirstError : public pb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const pb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (text.empty()) text = filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

std::string_view WithoutDot(std::string_view name) {
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return name;
}

// Files in an order where every file comes after the files it imports.
class ImportOrder {
public:
    explicit ImportOrder(const std::map<std::string, pb::FileDescriptorProto>& files) : files_(files) {
        for (const auto& [name, file] : files_) Visit(name, file);
    }
    std::vector<const pb::FileDescriptorProto*> order;

private:
    void Visit(const std::string& name, const pb::FileDescriptorProto& file) {
        if (done_.count(name)) return;
        if (!visiting_.insert(name).second) throw PbError("schema files import each other in a cycle: " + name);
        for (const std::string& dep : file.dependency()) {
            if (auto it = files_.find(dep); it != files_.end()) {
                Visit(dep, it->second);
            } else if (!pb::DescriptorPool::generated_pool()->FindFileByName(dep)) {
                throw PbError(name + " imports " + dep + ", which the schema does not contain");
            }
        }
        visiting_.erase(name);
        done_.insert(name);
        order.push_back(&file);
    }

    const std::map<std::string, pb::FileDescriptorProto>& files_;
    std::set<std::string> visiting_;
    std::set<std::string> done_;
};

}  // namespace

std::unique_ptr<PbSchema::Built> PbSchema::Build(const std::map<std::string, pb::FileDescriptorProto>& files) {
    auto built = std::make_unique<Built>();
    for (const pb::FileDescriptorProto* file : ImportOrder(files).order) {
        FirstError error;
        if (!built->pool.BuildFileCollectingErrors(*file, &error)) {
            throw PbError("schema file " + error.text);
        }
    }
    return built;
}

void PbSchema::Load(std::string_view serializedSet) {
    pb::FileDescriptorSet set;
    if (serializedSet.size() > static_cast<std::size_t>(INT_MAX)) throw PbError("the schema is too large");
    if (!set.ParseFromArray(serializedSet.data(), static_cast<int>(serializedSet.size()))) {
        throw PbError("the schema is not a serialized FileDescriptorSet");
    }
    auto files = files_;
    for (pb::FileDescriptorProto& file : *set.mutable_file()) {
        if (file.name().empty()) throw PbError("the schema holds a file without a name");
        // The well-known types come from libprotobuf itself; a second copy would clash.
        if (pb::DescriptorPool::generated_pool()->FindFileByName(file.name())) continue;
        files[file.name()] = std::move(file);
    }
    auto built = Build(files);
    files_ = std::move(files);
    built_ = std::move(built);
}

void PbSchema::Clear() {
    built_.reset();
    files_.clear();
}

const pb::Descriptor* PbSchema::FindMessage(std::string_view name) const {
    const std::string full(WithoutDot(name));
    if (built_) return built_->pool.FindMessageTypeByName(full);
    return pb::DescriptorPool::generated_pool()->FindMessageTypeByName(full);
}

const pb::EnumDescriptor* PbSchema::FindEnum(std::string_view name) const {
    const std::string full(WithoutDot(name));
    if (built_) return built_->pool.FindEnumTypeByName(full);
    return pb::DescriptorPool::generated_pool()->FindEnumTypeByName(full);
}

const pb::Message& PbSchema::Prototype(const pb::Descriptor& type) {
    if (!built_) built_ = std::make_unique<Built>();
    return *built_->factory.GetPrototype(&type);
}

}  // namespace rook::lua
