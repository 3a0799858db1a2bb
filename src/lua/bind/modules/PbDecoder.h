#pragma once
// Protocol-buffer message -> Lua table, by reflection: the fields set (all scalar fields
// with use_default_values), nested messages as tables, repeated fields as sequences, map
// fields as tables, enums by name (or number, with enum_as_value or for a number the enum
// does not name), 64-bit integers as Lua integers (unsigned ones keep their 64 bits).

#include <lua.hpp>

#include <google/protobuf/message.h>

namespace rook::lua {

struct PbOptions {
    bool enumAsName = true;
    bool defaultValues = false;
};

class PbDecoder {
public:
    PbDecoder(lua_State* L, const PbOptions& options) noexcept : L_(L), options_(options) {}

    // Pushes a table for `message`.
    void Push(const google::protobuf::Message& message);

private:
    void PushMessage(const google::protobuf::Message& message, int depth);
    // Pushes one value: of a singular field (index < 0) or one element of a repeated one.
    void PushValue(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int index,
                   int depth);
    void PushRepeated(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int depth);
    void PushMap(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int depth);

    lua_State* L_;
    PbOptions options_;
};

}  // namespace rook::lua
