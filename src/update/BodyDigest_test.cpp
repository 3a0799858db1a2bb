/*
 * Compares BodyDigest with Util::MD5ForBytes over the same bytes, both inline and on a worker
 * thread, then checks the progress callback and the teardown of an unfinished digest. Bodies come
 * from a seeded generator and are cut into uneven blocks, so that block borders and hand-over
 * borders rarely coincide.
 */
#include "update/BodyDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "util/Util/Util.h"

namespace rook {
namespace {

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen());
    return out;
}

// Blocks of uneven sizes, as a network hands them over.
std::vector<std::string_view> Blocks(std::string_view body, size_t first) {
    // The pieces are views into `body`, which must outlive them.
    std::vector<std::string_view> out;
    // Sizes starting at 100 go on with 301 and 904. The added 1 keeps a size from being 0, which
    // would loop for ever, and substr shortens the last block.
    for (size_t at = 0, n = first; at < body.size(); at += n, n = n * 3 % 262147 + 1) {
        out.push_back(body.substr(at, n));
    }
    return out;
}

TEST(BodyDigest, EqualsTheMD5OfTheWholeBodyInlineAndOnItsOwnThread) {
    // Past the hand-over size, and past what may wait for the hashing thread.
    const std::string big = RandomBytes((size_t{40} << 20) + 7, 1);
    const struct {
        const char* name;
        std::string body;
        size_t first;
    } cases[] = {
        {"empty", "", 1},
        {"one byte", "x", 1},
        {"small", RandomBytes(8192, 2), 100},
        {"exactly one hand-over", RandomBytes(size_t{1} << 20, 3), size_t{1} << 20},
        {"large, uneven blocks", big, 16384},
    };
    for (const auto& c : cases) {
        for (const bool own : {false, true}) {
            BodyDigest digest(own);
            for (std::string_view block : Blocks(c.body, c.first)) digest.Update(block);
            EXPECT_EQ(digest.Finish(), Util::MD5ForBytes(c.body)) << c.name << (own ? " (own thread)" : "");
            EXPECT_EQ(digest.size(), c.body.size()) << c.name;
            // Asked again, the same answer.
            EXPECT_EQ(digest.Finish(), Util::MD5ForBytes(c.body)) << c.name;
        }
    }
}

TEST(BodyDigest, ItsThreadTellsHowFarItHasHashed) {
    const std::string body = RandomBytes((size_t{3} << 20) + 5, 5);
    std::vector<uint64_t> told;
    BodyDigest digest(true, [&told](uint64_t bytes) { told.push_back(bytes); });
    for (std::string_view block : Blocks(body, 4096)) digest.Update(block);
    EXPECT_EQ(digest.Finish(), Util::MD5ForBytes(body));
    // Reading `told` without a lock is sound here because Finish has joined the thread that fills
    // it.
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), body.size());
}

TEST(BodyDigest, AnUnfinishedDigestStopsItsThread) {
    // A transfer stopped midway drops its digest without finishing it.
    const std::string body = RandomBytes(size_t{5} << 20, 4);
    auto digest = std::make_unique<BodyDigest>(true);
    for (std::string_view block : Blocks(body, 65536)) digest->Update(block);
    digest.reset();
    // Reached only if the destructor's join returned; a worker left waiting would hang the test.
    SUCCEED();
}

}  // namespace
}  // namespace rook
