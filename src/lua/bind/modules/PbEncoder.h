#pragma once
// Lua table -> protocol-buffer message, by reflection: fields by name (keys the type does not
// have are ignored), nested messages as tables, repeated fields as sequences, map fields as
// tables, enums by name or number, 64-bit integers as Lua integers or decimal strings.
// A value of the wrong kind throws PbError naming the field path ("user.items[2].count").

#include <lua.hpp>

#include <google/protobuf/message.h>

namespace rook::lua {

class PbEncoder {
public:
    explicit PbEncoder(lua_State* L) noexcept : L_(L) {}

    // Fills `message` from the table at stack index `table`.
    void Fill(google::protobuf::Message& message, int table);

private:
    void FillMessage(google::protobuf::Message& message, int table, int depth);
    void AddRepeated(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int list,
                     int depth);
    void AddMap(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int map, int depth);
    // One value of a scalar or message type, set (or added, for repeated fields).
    void Store(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int value,
               bool add, int depth);

    lua_State* L_;
};

}  // namespace rook::lua
