// ByteBuffer for scripts: ByteBuffer() or ByteBuffer.Create() to write, ByteBuffer(bytes) to
// read. Bytes are Lua strings; strings are a 16-bit count and UTF-8. Reading past the end
// and writing beyond fixed bytes are Lua errors naming the operation. Lua's collector counts
// the bytes a buffer reserves, so dropped big buffers are collected as dropped big strings are.

#include <cstdint>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/ByteBuffer.h"

ROOK_SCRIPT_FACE(ByteBuffer) {
    using rook::ByteBuffer;

    rook::lua::ClassBuilder<ByteBuffer>(env, "ByteBuffer")
        .Constructor<>()
        .Constructor<std::string>()
        .Function("Create", &ByteBuffer::Create)
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Method("WriteUShort", &ByteBuffer::WriteUShort)
        .Method("WriteInt", &ByteBuffer::WriteInt)
        .Method("WriteUInt", &ByteBuffer::WriteUInt)
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", &ByteBuffer::WriteString)
        .Method("WriteBytes", &ByteBuffer::WriteBytes)
        .Method("WriteRawBytes", &ByteBuffer::WriteRawBytes)
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadUShort", &ByteBuffer::ReadUShort)
        .Method("ReadInt32", &ByteBuffer::ReadInt32)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", [](ByteBuffer& b, int32_t len) { return b.ReadBytes(len); })
        .Method("ReadBytes", [](ByteBuffer& b) { return b.ReadBytes(); })
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush)
        .Method("Close", &ByteBuffer::Close)
        .NativeBytes([](const ByteBuffer& b) { return b.NativeBytes(); });
}
