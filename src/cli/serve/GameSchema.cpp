/*
 * Builds a descriptor pool from serialized schema files and makes messages from it at run time,
 * without generated classes. The constructor fills the pool or throws, so Find, New and Require
 * work on a complete set. Messages from New rely on the pool and factory held here, so the schema
 * has to outlive them.
 */
#include "cli/serve/GameSchema.h"

#include <google/protobuf/descriptor.pb.h>

namespace rook::serve {
namespace {

namespace gpb = google::protobuf;

// Keeps the first error of a build for the exception text; later ones are dropped.
class Collector : public gpb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gpb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (first.empty()) first = filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string first;
};

}  // namespace

GameSchema::GameSchema(std::string_view serializedSet, std::string source) : source_(std::move(source)) {
    gpb::FileDescriptorSet set;
    if (!set.ParseFromArray(serializedSet.data(), static_cast<int>(serializedSet.size())))
        throw SchemaError(source_ + " is not a serialized FileDescriptorSet");
    if (set.file_size() == 0) throw SchemaError(source_ + " holds no schema file");
    for (const auto& file : set.file()) {
        // A file listed twice is built once. A file must come after its imports in the set, as the
        // pool resolves them among the files already built.
        if (pool_.FindFileByName(file.name())) continue;
        Collector errors;
        if (!pool_.BuildFileCollectingErrors(file, &errors))
            throw SchemaError(source_ + ": " + (errors.first.empty() ? file.name() + " does not build" : errors.first));
    }
}

const gpb::Descriptor* GameSchema::Find(const std::string& fullName) const {
    return pool_.FindMessageTypeByName(fullName);
}

std::unique_ptr<gpb::Message> GameSchema::New(const std::string& fullName) const {
    const gpb::Descriptor* type = Find(fullName);
    if (!type) throw SchemaError(source_ + " has no message " + fullName);
    return std::unique_ptr<gpb::Message>(factory_.GetPrototype(type)->New());
}

void GameSchema::Require(const std::string& message, const std::string& field,
                         gpb::FieldDescriptor::CppType type) const {
    const gpb::Descriptor* d = Find(message);
    if (!d) throw SchemaError(source_ + " has no message " + message);
    const gpb::FieldDescriptor* f = d->FindFieldByName(field);
    // Repeated fields are refused because the session reads and writes these fields as single
    // values.
    if (!f || f->cpp_type() != type || f->is_repeated())
        throw SchemaError(source_ + ": " + message + " needs a field " + field + " of type " +
                          gpb::FieldDescriptor::CppTypeName(type));
}

}  // namespace rook::serve
