#pragma once
// Lua table -> wire bytes, written straight from the table: fields by name in field-number
// order (keys the type does not have are ignored), nested messages as tables, repeated fields
// as sequences, maps as tables, enums by name or number, integers as Lua numbers or the
// strings every "pb" routine reads ("123", "#123", "0x7b"). A value of the wrong kind throws
// PbError naming the field path ("items[2].count").

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

#include "lua/bind/modules/PbCodec.h"

namespace rook::lua {

class PbEncoder {
public:
    PbEncoder(const PbCodec& codec, std::string& out) noexcept : c_(codec), L(codec.L), out_(out) {}

    // Writes the `type` message of the table at stack index `table` from the start of the
    // buffer and answers its size; the buffer's size past that is room kept for the next run.
    // Throws PbError or PbHookFailed.
    std::size_t Encode(const PbType& type, int table);

private:
    void Message(const PbType& type, int table, int depth);
    void Field(const PbField& field, int value, int depth);
    void Single(const PbField& field, int value, int depth);
    void Packed(const PbField& field, int list);
    void Map(const PbField& field, int map, int depth);
    // Writes the bare value (no tag) of a scalar field.
    void Scalar(const PbField& field, int value);
    void Nested(const PbType& type, int table, int depth);
    // Runs the encode hook of `type` on the value at `value`; the replacement (or the value)
    // goes to the top of the stack.
    void Hook(const PbType* type, int value);

    void Tag(const PbField& field, int wire) { Varint((static_cast<std::uint64_t>(field.number) << 3) | static_cast<unsigned>(wire)); }
    // The field's own tag, for its own wire type.
    void Tag(const PbField& field) {
        std::memcpy(Room(5), field.tag, 5);
        len_ += field.tagSize;
    }
    void Varint(std::uint64_t v);
    void Append(const char* bytes, std::size_t n);
    // Room for `n` more bytes at the end of what is written.
    char* Room(std::size_t n) {
        if (out_.size() - len_ < n) Grow(n);
        return &out_[len_];
    }
    void Grow(std::size_t n);
    // A length-delimited value: a one-byte place for its length, widened when it is longer.
    std::size_t OpenLength();
    void CloseLength(std::size_t start);

    std::string Path() const;
    [[noreturn]] void Fail(const std::string& what);
    [[noreturn]] void Expected(const char* what, int value);

    const PbCodec& c_;
    lua_State* L;
    std::string& out_;  // bytes [0, len_) are written; the rest is room
    std::size_t len_ = 0;

    // The way down to the value at hand, for error messages.
    struct Step {
        enum Kind : std::uint8_t { Field, Index, Value, Key } kind;
        const PbField* field;
        lua_Integer index;  // Index: the element's place; Value, Key: the map key's stack slot
    };
    Step path_[kPbMaxDepth * 2 + 4];  // only [0, steps_) is ever read
    int steps_ = 0;
};

}  // namespace rook::lua
