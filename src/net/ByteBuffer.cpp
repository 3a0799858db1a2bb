/*
 * Keeps a byte string with one shared read and write position and moves big-endian values through
 * it. Writes end in Put, which overwrites or grows the string, and fixed-size reads go through
 * Need, which refuses to pass the end. Nearly every operation calls Check first, so a closed
 * buffer throws. Two process-wide atomic counters follow the capacity reserved by the buffers;
 * each buffer remembers its own share in counted_, and code that may change the capacity calls
 * Recount afterwards.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace rook {

namespace {

std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

}  // namespace

ByteBuffer::ByteBuffer() { Recount(); }
ByteBuffer::ByteBuffer(std::string data) : data_(std::move(data)), growable_(false) { Recount(); }

std::shared_ptr<ByteBuffer> ByteBuffer::Create() { return std::make_shared<ByteBuffer>(); }

// counted_ is not copied: it starts at 0, so Recount adds the copy's own capacity, which may
// differ from the source's.
ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : data_(other.data_), pos_(other.pos_), growable_(other.growable_), closed_(other.closed_) {
    Recount();
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), pos_(other.pos_), growable_(other.growable_), closed_(other.closed_) {
    // The move changes both capacities. The source gives up its share before this buffer takes it,
    // so the peak does not see the same storage twice.
    other.Recount();
    Recount();
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        data_ = other.data_;
        pos_ = other.pos_;
        growable_ = other.growable_;
        closed_ = other.closed_;
        // counted_ still holds the share from before the assignment, so only the difference is
        // added.
        Recount();
    }
    return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        pos_ = other.pos_;
        growable_ = other.growable_;
        closed_ = other.closed_;
        other.Recount();
        Recount();
    }
    return *this;
}

// Subtracts exactly what this buffer last added, which keeps the total balanced.
ByteBuffer::~ByteBuffer() { liveBytes.fetch_sub(static_cast<int64_t>(counted_), std::memory_order_relaxed); }

// Adds only the change since the last call: going from 100 to 250 bytes adds 150. Relaxed order is
// enough because the counters guard no other data.
void ByteBuffer::Recount() noexcept {
    const std::size_t now = data_.capacity();
    if (now == counted_) return;
    const auto change = static_cast<int64_t>(now) - static_cast<int64_t>(counted_);
    counted_ = now;
    const int64_t live = liveBytes.fetch_add(change, std::memory_order_relaxed) + change;
    int64_t peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

int64_t ByteBuffer::LiveBytes() noexcept { return liveBytes.load(std::memory_order_relaxed); }
int64_t ByteBuffer::PeakBytes() noexcept { return peakBytes.load(std::memory_order_relaxed); }
// The peak restarts from what is reserved now rather than from 0, since those buffers are still
// held.
void ByteBuffer::ResetPeakBytes() noexcept { peakBytes.store(LiveBytes(), std::memory_order_relaxed); }

void ByteBuffer::Check() const {
    if (closed_) throw ByteBufferError("ByteBuffer: the buffer is closed");
}

void ByteBuffer::Need(size_t n) const {
    Check();
    // The position may lie past the end of a growable buffer, and then the subtraction would wrap,
    // so that is tested first.
    if (pos_ > data_.size() || data_.size() - pos_ < n) {
        throw ByteBufferError("ByteBuffer: reading " + std::to_string(n) + " bytes at offset " + std::to_string(pos_) +
                              " passes the end (" + std::to_string(data_.size()) + " bytes)");
    }
}

void ByteBuffer::Put(const void* bytes, size_t n) {
    Check();
    if (pos_ + n > data_.size()) {
        if (!growable_) throw ByteBufferError("ByteBuffer: a buffer made from bytes cannot grow");
        // resize also zeroes a gap before the position: with 2 bytes and position 5, writing one
        // byte gives 6, of which bytes 2 to 4 are zero.
        data_.resize(pos_ + n);
        Recount();
    }
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (n) std::memcpy(data_.data() + pos_, bytes, n);
    pos_ += n;
}

template <class T>
void ByteBuffer::WriteBig(T v) {
    // Shifts work on the unsigned form, highest byte first: the short -2 becomes 0xfffe and is
    // written as ff, then fe. One Put for the whole number means a fixed buffer takes all of it or
    // nothing.
    auto u = std::bit_cast<std::make_unsigned_t<T>>(v);
    unsigned char b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(u >> (8 * (sizeof(T) - 1 - i)));
    Put(b, sizeof(T));
}

template <class T>
T ByteBuffer::ReadBig() {
    Need(sizeof(T));
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and
        // overwrite the higher bits.
        u = static_cast<std::make_unsigned_t<T>>((u << 8) | static_cast<unsigned char>(data_[pos_ + i]));
    }
    pos_ += sizeof(T);
    return std::bit_cast<T>(u);
}

void ByteBuffer::WriteByte(uint8_t v) { Put(&v, 1); }
void ByteBuffer::WriteShort(int16_t v) { WriteBig(v); }
void ByteBuffer::WriteUShort(uint16_t v) { WriteBig(v); }
void ByteBuffer::WriteInt(int32_t v) { WriteBig(v); }
void ByteBuffer::WriteUInt(uint32_t v) { WriteBig(v); }
void ByteBuffer::WriteLong(int64_t v) { WriteBig(v); }
// make_unsigned does not accept floating types, so the bits travel as an integer of the same size.
void ByteBuffer::WriteFloat(float v) { WriteBig(std::bit_cast<int32_t>(v)); }
void ByteBuffer::WriteDouble(double v) { WriteBig(std::bit_cast<int64_t>(v)); }

void ByteBuffer::WriteString(std::string_view v) {
    if (v.size() > std::numeric_limits<uint16_t>::max()) {
        throw ByteBufferError("ByteBuffer: a string of " + std::to_string(v.size()) +
                              " bytes does not fit its 16-bit length (65535 at most)");
    }
    WriteUShort(static_cast<uint16_t>(v.size()));
    Put(v.data(), v.size());
}

void ByteBuffer::WriteBytes(std::string_view v) {
    // The limit is that of int32_t, although the count is written unsigned, because ReadBytes()
    // reads it back signed.
    if (v.size() > std::numeric_limits<int32_t>::max()) {
        throw ByteBufferError("ByteBuffer: " + std::to_string(v.size()) + " bytes do not fit a 32-bit count");
    }
    WriteUInt(static_cast<uint32_t>(v.size()));
    Put(v.data(), v.size());
}

void ByteBuffer::WriteRawBytes(std::string_view v) { Put(v.data(), v.size()); }

uint8_t ByteBuffer::ReadByte() {
    Need(1);
    return static_cast<uint8_t>(data_[pos_++]);
}
int16_t ByteBuffer::ReadShort() { return ReadBig<int16_t>(); }
uint16_t ByteBuffer::ReadUShort() { return ReadBig<uint16_t>(); }
int32_t ByteBuffer::ReadInt32() { return ReadBig<int32_t>(); }
int64_t ByteBuffer::ReadLong() { return ReadBig<int64_t>(); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(ReadBig<int32_t>()); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReadBig<int64_t>()); }

std::string ByteBuffer::ReadString() { return ReadBytes(ReadUShort()); }

std::string ByteBuffer::ReadBytes() { return ReadBytes(ReadInt32()); }

// Cuts the count to what remains: with 3 bytes left, asking for 10 returns 3 and the next call
// returns an empty string.
std::string ByteBuffer::ReadBytes(int32_t len) {
    Check();
    if (len < 0) throw ByteBufferError("ByteBuffer: negative byte count " + std::to_string(len));
    size_t n = pos_ >= data_.size() ? 0 : std::min(static_cast<size_t>(len), data_.size() - pos_);
    // substr throws when its start is past the end, so the start is capped too.
    std::string out = data_.substr(std::min(pos_, data_.size()), n);
    pos_ += n;
    return out;
}

std::string ByteBuffer::ToBytes() const {
    Check();
    return data_;
}

void ByteBuffer::Close() {
    closed_ = true;
    // Swapping with a temporary frees the storage, which clear() would keep; Recount then gives
    // back the share. Closing twice does no harm, as there is no Check here.
    std::string().swap(data_);
    pos_ = 0;
    Recount();
}

int64_t ByteBuffer::Length() const {
    Check();
    return static_cast<int64_t>(data_.size());
}

int64_t ByteBuffer::Position() const {
    Check();
    return static_cast<int64_t>(pos_);
}

void ByteBuffer::SetPosition(int64_t position) {
    Check();
    // Must come before the cast below, which would turn a negative position into a huge one.
    if (position < 0) throw ByteBufferError("ByteBuffer: negative position " + std::to_string(position));
    if (static_cast<uint64_t>(position) > data_.size() && !growable_) {
        throw ByteBufferError("ByteBuffer: position " + std::to_string(position) + " is past the end of a fixed buffer");
    }
    // A growable stream positioned past its end fills the gap with zeros when written.
    pos_ = static_cast<size_t>(position);
}

std::string_view ByteBuffer::Remaining() const {
    Check();
    // The view points into data_, so it holds only until the buffer is changed, closed or
    // destroyed.
    return std::string_view(data_).substr(std::min(pos_, data_.size()));
}

void ByteBuffer::Clear() {
    Check();
    if (!growable_) throw ByteBufferError("ByteBuffer: a buffer made from bytes cannot be emptied");
    // The capacity stays, so no Recount is needed.
    data_.clear();
    pos_ = 0;
}

void ByteBuffer::DropRead() {
    Check();
    if (!growable_) throw ByteBufferError("ByteBuffer: a buffer made from bytes cannot be compacted");
    // Also covers a position past the end, where erase would throw.
    if (pos_ >= data_.size()) return Clear();
    data_.erase(0, pos_);
    pos_ = 0;
}

// Keeps a reference, so the buffer must outlive the editor.
ByteBuffer::Editor::Editor(ByteBuffer& buffer) : buffer_(buffer) {
    buffer.Check();
    if (!buffer.growable_) throw ByteBufferError("ByteBuffer: a buffer made from bytes cannot be edited");
}

ByteBuffer::Editor::~Editor() {
    buffer_.pos_ = 0;
    // The caller may have regrown, swapped or moved out the string, so the share is brought up to
    // date here.
    buffer_.Recount();
}

void ByteBuffer::Append(std::string_view bytes) {
    Check();
    if (!growable_) throw ByteBufferError("ByteBuffer: a buffer made from bytes cannot grow");
    data_.append(bytes);
    Recount();
}

}  // namespace rook
