#pragma once
// The message types the game server decodes and encodes: a serialized FileDescriptorSet
// (imports included) built into a descriptor pool, with dynamic messages made from it.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook::serve {

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameSchema {
public:
    // Throws SchemaError naming `source` when the bytes are no descriptor set or a file of it
    // does not build.
    GameSchema(std::string_view serializedSet, std::string source);

    // By full name; null when unknown.
    const google::protobuf::Descriptor* Find(const std::string& fullName) const;
    // An empty message of a type this schema must hold; throws SchemaError otherwise.
    std::unique_ptr<google::protobuf::Message> New(const std::string& fullName) const;
    // Throws SchemaError unless `message` has `field` of `type`.
    void Require(const std::string& message, const std::string& field,
                 google::protobuf::FieldDescriptor::CppType type) const;

    const std::string& source() const { return source_; }

private:
    std::string source_;
    google::protobuf::DescriptorPool pool_;
    mutable google::protobuf::DynamicMessageFactory factory_{&pool_};
};

}  // namespace rook::serve
