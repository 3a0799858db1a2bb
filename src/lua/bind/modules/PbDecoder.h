#pragma once
// Wire bytes -> Lua table, read straight from the bytes with no message object between.
// Fields the type does not know are skipped; a known field with the wrong wire type, a length
// running past the end or a broken varint is an error naming the offset (1-based), as
// lua-protobuf reports it ("un-finished bytes (len 5 at offset 3)"). Nested messages stop at
// kPbMaxDepth levels; nothing is allocated from what a length claims.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lua/bind/modules/PbCodec.h"

namespace rook::lua {

class PbDecoder {
public:
    explicit PbDecoder(const PbCodec& codec) noexcept : c_(codec), L(codec.L) {}

    // Decodes a `type` message into the table at stack index `target` (0: a new table) and
    // pushes the result (the table, or what a hook made of it). Throws PbError or PbHookFailed.
    void Decode(const PbType& type, const char* data, std::size_t size, int target);

private:
    // Reads fields into the table at the top; `fresh`: the table was empty before.
    void Message(const PbType& type, const char*& p, const char* end, int depth, std::int32_t group, bool fresh);
    // The defaults of the fields not in `seen` (null: not in the table) go into the table.
    void FillDefaults(const PbType& type, const std::uint64_t* seen);
    // Pushes one value of `field` read with wire type `wire`; false (nothing pushed) for an
    // enum number a closed enum does not name, which the standard drops as unknown.
    bool Value(const PbField& field, int wire, const char*& p, const char* end, const char* at, int depth);
    void MapEntry(const PbField& field, const char* p, const char* end, int map, int depth);
    void NewMessage(const PbType& type);
    static int CountAhead(const PbField& field, const char* p, const char* end);
    void Finish(const PbType& type, int depth);
    void DefaultValue(const PbField& field, int depth);
    void Skip(int wire, std::int32_t number, const char*& p, const char* end, const char* at, int depth);

    // One-byte varints (most tags and small numbers) inline.
    std::uint64_t Varint(const char*& p, const char* end) {
        if (p < end && !(static_cast<unsigned char>(*p) & 0x80)) return static_cast<unsigned char>(*p++);
        return LongVarint(p, end);
    }
    std::uint64_t LongVarint(const char*& p, const char* end);
    std::size_t Length(const char*& p, const char* end, const char* at);
    [[noreturn]] void Mismatch(const PbField& field, int wire, const char* at);
    std::size_t Offset(const char* at) const noexcept { return static_cast<std::size_t>(at - base_) + 1; }

    const PbCodec& c_;
    lua_State* L;
    const char* base_ = nullptr;
    int arrayMeta_ = 0;
    int mapMeta_ = 0;
    const PbType* path_[kPbMaxDepth + 2];  // only [0, depth] is ever read
};

// For the wire-level modules (slices, raw pointers): decodes `size` bytes at `data` as the
// message `type` of the environment's "pb" state and pushes the table; raises the Lua error
// pb.decode would raise. Needs require("pb") to have run in this Lua state.
int PbDecodeBytes(lua_State* L, std::string_view type, const char* data, std::size_t size);

}  // namespace rook::lua
