#pragma once
// The message types the "pb" module knows: every FileDescriptorSet loaded into one
// environment, built into a protobuf DescriptorPool with a DynamicMessageFactory. The
// well-known types compiled into libprotobuf are always there. Loading a file with a name
// already loaded replaces it; a load that fails leaves the schema as it was.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook::lua {

class PbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PbSchema {
public:
    // Adds the files of a serialized FileDescriptorSet (what `protoc -o` writes); throws
    // PbError naming the fault.
    void Load(std::string_view serializedSet);
    void Clear();

    // By full name, with or without the leading ".": null when unknown.
    const google::protobuf::Descriptor* FindMessage(std::string_view name) const;
    const google::protobuf::EnumDescriptor* FindEnum(std::string_view name) const;
    // The empty message of a type of this schema.
    const google::protobuf::Message& Prototype(const google::protobuf::Descriptor& type);

private:
    struct Built {
        google::protobuf::DescriptorPool pool{google::protobuf::DescriptorPool::generated_pool()};
        google::protobuf::DynamicMessageFactory factory{&pool};
    };

    static std::unique_ptr<Built> Build(const std::map<std::string, google::protobuf::FileDescriptorProto>& files);

    std::map<std::string, google::protobuf::FileDescriptorProto> files_;
    std::unique_ptr<Built> built_;
};

}  // namespace rook::lua
