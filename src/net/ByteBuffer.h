#pragma once
// A memory stream with a binary writer and reader on it; every number is big-endian on the
// wire, whatever the host's order. Made empty (or by Create) it grows as it is written; made
// from bytes it is fixed to them and reads from offset 0. Writing and reading share one
// position, as a stream with a writer and a reader on it does.
//
// Reading past the end raises ByteBufferError, except ReadBytes(len) and the bytes of
// ReadString / ReadBytes(), which answer what remains. Writing beyond a fixed stream, a string
// longer than 65535 bytes, a negative count or any use after Close raise ByteBufferError too.
//
// The bytes every buffer of the process reserves are counted class-wide (LiveBytes), on any
// thread, so that tests and diagnostics can see how much buffers hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook {

class ByteBufferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteBuffer {
public:
    ByteBuffer();
    explicit ByteBuffer(std::string data);
    static std::shared_ptr<ByteBuffer> Create();
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    void WriteByte(uint8_t v);
    void WriteShort(int16_t v);
    void WriteUShort(uint16_t v);
    void WriteInt(int32_t v);
    void WriteUInt(uint32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // uint16 byte count, then the UTF-8 bytes.
    void WriteString(std::string_view v);
    // uint32 count, then the bytes.
    void WriteBytes(std::string_view v);
    void WriteRawBytes(std::string_view v);

    uint8_t ReadByte();
    int16_t ReadShort();
    uint16_t ReadUShort();
    int32_t ReadInt32();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    // int32 count, then the bytes.
    std::string ReadBytes();
    std::string ReadBytes(int32_t len);

    // A copy of the whole stream content.
    std::string ToBytes() const;
    void Flush() const {}
    void Close();
    bool closed() const { return closed_; }

    // The stream beneath, for the framing.
    int64_t Length() const;
    int64_t Position() const;
    void SetPosition(int64_t position);
    // Bytes from the position to the end, without moving.
    std::string_view Remaining() const;
    // Empties the stream (growable ones only keep their capacity).
    void Clear();
    // Drops the bytes before the position; the position becomes 0.
    void DropRead();
    // Appends at the end, leaving the position where it is.
    void Append(std::string_view bytes);

    // The bytes of a growable buffer in place, for the framing, which assembles frames,
    // inflates bodies and hands large bodies on without copying them through the stream
    // operations. When the edit ends the position is 0 and the class-wide count is current.
    class Editor {
    public:
        explicit Editor(ByteBuffer& buffer);
        ~Editor();
        Editor(const Editor&) = delete;
        Editor& operator=(const Editor&) = delete;
        std::string& bytes() noexcept { return buffer_.data_; }

    private:
        ByteBuffer& buffer_;
    };

    // The bytes this buffer reserves (its capacity), what it keeps alive.
    std::size_t NativeBytes() const noexcept { return data_.capacity(); }
    // The bytes all buffers reserve now, and the most they reserved at one time since the
    // last ResetPeakBytes (or since the process started).
    static int64_t LiveBytes() noexcept;
    static int64_t PeakBytes() noexcept;
    static void ResetPeakBytes() noexcept;

private:
    // Brings the class-wide count up to the capacity; after anything that may change it.
    void Recount() noexcept;
    void Check() const;
    void Need(size_t n) const;
    void Put(const void* bytes, size_t n);
    template <class T> void WriteBig(T v);
    template <class T> T ReadBig();

    std::string data_;
    size_t pos_ = 0;
    bool growable_ = true;
    bool closed_ = false;
    std::size_t counted_ = 0;  // this buffer's share of LiveBytes
};

}  // namespace rook
