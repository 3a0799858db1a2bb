#include "lua/bind/modules/PbDecoder.h"

#include <string>
#include <vector>

#include "lua/bind/modules/PbSchema.h"

namespace rook::lua {

namespace pb = google::protobuf;
using Cpp = pb::FieldDescriptor::CppType;

namespace {

// Parsing bounds nesting at 100 levels already; this only guards the Lua stack.
constexpr int kMaxDepth = 128;

}  // namespace

void PbDecoder::Push(const pb::Message& message) { PushMessage(message, 0); }

void PbDecoder::PushMessage(const pb::Message& message, int depth) {
    if (depth > kMaxDepth || !lua_checkstack(L_, 8)) throw PbError("the message nests too deeply");
    const pb::Reflection& r = *message.GetReflection();
    std::vector<const pb::FieldDescriptor*> fields;
    if (options_.defaultValues) {
        const pb::Descriptor& type = *message.GetDescriptor();
        for (int i = 0; i < type.field_count(); ++i) {
            const pb::FieldDescriptor* f = type.field(i);
            const bool scalar = !f->is_repeated() && f->cpp_type() != Cpp::CPPTYPE_MESSAGE;
            // A oneof member that is not the one set stays absent.
            if ((scalar && !f->real_containing_oneof()) || (f->is_repeated() ? r.FieldSize(message, f) > 0 : r.HasField(message, f))) {
                fields.push_back(f);
            }
        }
    } else {
        r.ListFields(message, &fields);
    }
    lua_createtable(L_, 0, static_cast<int>(fields.size()));
    for (const pb::FieldDescriptor* f : fields) {
        lua_pushlstring(L_, f->name().data(), f->name().size());
        if (f->is_map()) {
            PushMap(message, *f, depth);
        } else if (f->is_repeated()) {
            PushRepeated(message, *f, depth);
        } else {
            PushValue(message, *f, -1, depth);
        }
        lua_rawset(L_, -3);
    }
}

void PbDecoder::PushRepeated(const pb::Message& message, const pb::FieldDescriptor& field, int depth) {
    const int size = message.GetReflection()->FieldSize(message, &field);
    lua_createtable(L_, size, 0);
    for (int i = 0; i < size; ++i) {
        PushValue(message, field, i, depth);
        lua_rawseti(L_, -2, i + 1);
    }
}

void PbDecoder::PushMap(const pb::Message& message, const pb::FieldDescriptor& field, int depth) {
    const pb::Reflection& r = *message.GetReflection();
    const int size = r.FieldSize(message, &field);
    const pb::FieldDescriptor& keyField = *field.message_type()->map_key();
    const pb::FieldDescriptor& valueField = *field.message_type()->map_value();
    lua_createtable(L_, 0, size);
    for (int i = 0; i < size; ++i) {
        const pb::Message& entry = r.GetRepeatedMessage(message, &field, i);
        PushValue(entry, keyField, -1, depth + 1);
        PushValue(entry, valueField, -1, depth + 1);
        lua_rawset(L_, -3);
    }
}

void PbDecoder::PushValue(const pb::Message& message, const pb::FieldDescriptor& field, int index, int depth) {
    const pb::Reflection& r = *message.GetReflection();
    const bool one = index < 0;
    const pb::FieldDescriptor* f = &field;
    switch (field.cpp_type()) {
        case Cpp::CPPTYPE_INT32:
            lua_pushinteger(L_, one ? r.GetInt32(message, f) : r.GetRepeatedInt32(message, f, index));
            break;
        case Cpp::CPPTYPE_INT64:
            lua_pushinteger(L_, one ? r.GetInt64(message, f) : r.GetRepeatedInt64(message, f, index));
            break;
        case Cpp::CPPTYPE_UINT32:
            lua_pushinteger(L_, one ? r.GetUInt32(message, f) : r.GetRepeatedUInt32(message, f, index));
            break;
        case Cpp::CPPTYPE_UINT64:
            lua_pushinteger(L_, static_cast<lua_Integer>(one ? r.GetUInt64(message, f) : r.GetRepeatedUInt64(message, f, index)));
            break;
        case Cpp::CPPTYPE_DOUBLE:
            lua_pushnumber(L_, one ? r.GetDouble(message, f) : r.GetRepeatedDouble(message, f, index));
            break;
        case Cpp::CPPTYPE_FLOAT:
            lua_pushnumber(L_, one ? r.GetFloat(message, f) : r.GetRepeatedFloat(message, f, index));
            break;
        case Cpp::CPPTYPE_BOOL:
            lua_pushboolean(L_, one ? r.GetBool(message, f) : r.GetRepeatedBool(message, f, index));
            break;
        case Cpp::CPPTYPE_ENUM: {
            const int number = one ? r.GetEnumValue(message, f) : r.GetRepeatedEnumValue(message, f, index);
            const pb::EnumValueDescriptor* value = field.enum_type()->FindValueByNumber(number);
            if (options_.enumAsName && value) {
                lua_pushlstring(L_, value->name().data(), value->name().size());
            } else {
                lua_pushinteger(L_, number);
            }
            break;
        }
        case Cpp::CPPTYPE_STRING: {
            std::string scratch;
            const std::string& s = one ? r.GetStringReference(message, f, &scratch)
                                       : r.GetRepeatedStringReference(message, f, index, &scratch);
            lua_pushlstring(L_, s.data(), s.size());
            break;
        }
        case Cpp::CPPTYPE_MESSAGE:
            PushMessage(one ? r.GetMessage(message, f) : r.GetRepeatedMessage(message, f, index), depth + 1);
            break;
    }
}

}  // namespace rook::lua
