#include "platform/native/Zelua.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace rook::native {
namespace {

using Transform = uint8_t* (*)(const uint8_t*, int32_t, int32_t*);

struct Result {
    int32_t length = 0;
    std::string bytes;
};

// Calls a transform the way the binding does and frees what it answers.
Result Call(Transform fn, const std::string& in) {
    Result r;
    r.length = 12345;
    uint8_t* out = fn(reinterpret_cast<const uint8_t*>(in.data()), static_cast<int32_t>(in.size()), &r.length);
    if (r.length > 0) {
        EXPECT_NE(out, nullptr);
        r.bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(r.length));
    } else {
        EXPECT_EQ(out, nullptr) << "nothing to free when the length is not positive";
    }
    std::free(out);
    return r;
}

std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) h += {d[c >> 4], d[c & 15]};
    return h;
}

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(g());
    return s;
}

// The layouts are a content format: packages in the field depend on these exact bytes.
TEST(Zelua, EscapeAndWrapKeepTheirDocumentedBytes) {
    EXPECT_EQ(Hex(Call(escape, "hello").bytes), "c28c92c1f2");
    EXPECT_EQ(Hex(Call(wrap, "print('hi')").bytes), "1b5a57310b000000f1b662f302473de82ce04804ad3566");
}

TEST(Zelua, EscapeGivesOneByteForEachByteAndDependsOnThePrefix) {
    const Result a = Call(escape, "login");
    const Result b = Call(escape, "logon");
    ASSERT_EQ(a.length, 5);
    EXPECT_EQ(a.bytes.substr(0, 3), b.bytes.substr(0, 3));
    EXPECT_NE(a.bytes[4], b.bytes[4]) << "a change carries on to every later byte";
    EXPECT_EQ(Call(escape, "login").bytes, a.bytes);
}

TEST(Zelua, StripUndoesWrap) {
    for (size_t n : {1u, 2u, 11u, 4096u, 100000u}) {
        const std::string original = RandomBytes(n, static_cast<unsigned>(n));
        const Result wrapped = Call(wrap, original);
        ASSERT_EQ(wrapped.length, static_cast<int32_t>(n) + kWrapHeaderSize);
        EXPECT_NE(wrapped.bytes.substr(kWrapHeaderSize), original);
        const Result stripped = Call(strip, wrapped.bytes);
        ASSERT_EQ(stripped.length, static_cast<int32_t>(n));
        EXPECT_EQ(stripped.bytes, original);
    }
}

TEST(Zelua, StripPassesBytesWithoutTheMagicThrough) {
    for (const std::string& plain : {std::string("a"), std::string("PK\3\4 zip"), std::string("\x1BZW"),
                                    std::string("\x1BZW2 other version")}) {
        EXPECT_EQ(Call(strip, plain).length, 0) << Hex(plain);
    }
}

// Every cut and every flipped byte of a wrapped package is refused, never read past.
TEST(Zelua, StripRefusesDamagedPackages) {
    const std::string wrapped = Call(wrap, "return { answer = 42 }").bytes;
    for (size_t cut = 4; cut < wrapped.size(); ++cut)
        EXPECT_LT(Call(strip, wrapped.substr(0, cut)).length, 0) << "cut at " << cut;
    for (size_t i = 4; i < wrapped.size(); ++i) {
        std::string bad = wrapped;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        EXPECT_LT(Call(strip, bad).length, 0) << "byte " << i;
    }
    EXPECT_LT(Call(strip, wrapped + "x").length, 0) << "trailing bytes";
}

TEST(Zelua, InvalidArgumentsAnswerNoTransform) {
    int32_t len = 7;
    EXPECT_EQ(escape(nullptr, 5, &len), nullptr);
    EXPECT_EQ(len, 0);
    const uint8_t b[1] = {1};
    for (Transform fn : {escape, strip, wrap}) {
        len = 7;
        EXPECT_EQ(fn(b, 0, &len), nullptr);
        EXPECT_EQ(len, 0);
        len = 7;
        EXPECT_EQ(fn(b, -3, &len), nullptr);
        EXPECT_EQ(len, 0);
        EXPECT_EQ(fn(b, 1, nullptr), nullptr);
    }
}

}  // namespace
}  // namespace rook::native
