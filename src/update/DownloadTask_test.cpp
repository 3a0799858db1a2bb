/*
 * Exercises DownloadTask against scripted server answers and checks the target file, the log and
 * the task's own fields. A transfer test queues its responses with Answer, runs the routine that
 * Start returns, and compares the target's text afterwards. Responses with a release function are
 * held until a flag opens, which lets a test look at a transfer midway or prove that it ended
 * without the rest. An empty Leftovers() shows that no temporary file survived.
 */
#include "update/DownloadTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "update/BodyDigest.h"

#include "testing/UpdateTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::UpdateTest;

// Seeded, so the bodies and their digests are the same on every run.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen());
    return out;
}

class DownloadTaskTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {});
    }
    // The full path under the document root, as DownloadTask takes it; Doc and DocText name the
    // same file by its relative path.
    std::string Target(const std::string& rel) const { return (doc / rel).string(); }
};

TEST_F(DownloadTaskTest, WriteFileReplacesOnlyWithTheRightDigest) {
    const std::string path = Target("Lua/deep/a.zip");
    EXPECT_FALSE(DownloadTask::CheckFile(path, Util::MD5ForBytes("new")));
    // With no file there, DigestOf answers "file not found" instead of a digest, and Judge logs
    // that text rather than a mismatch.
    EXPECT_EQ(CountLogged("Write file failed: " + path + ", file not found"), 1);

    // The folders of this path do not have to exist beforehand: the write makes them.
    EXPECT_TRUE(DownloadTask::WriteFile(path, "new", Util::MD5ForBytes("new")));
    EXPECT_EQ(DocText("Lua/deep/a.zip"), "new");
    EXPECT_TRUE(DownloadTask::CheckFile(path, Util::MD5ForBytes("new")));

    // A damaged copy is refused before it can replace the good file.
    EXPECT_FALSE(DownloadTask::WriteFile(path, "damaged", Util::MD5ForBytes("new")));
    // Logged by WriteFile itself, which compares the digest of the data before it touches the
    // disk.
    EXPECT_EQ(CountLogged("Write file failed: " + path + ", md5 not match"), 1);
    EXPECT_EQ(DocText("Lua/deep/a.zip"), "new");
    EXPECT_FALSE(DownloadTask::CheckFile(path, Util::MD5ForBytes("other")));
    // The count covers the whole test: one line from the refused WriteFile and one from the
    // CheckFile just above.
    EXPECT_EQ(CountLogged("Write file failed: " + path + ", md5 not match"), 2);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadTaskTest, AFailedTransferNeverReplacesTheGoodFile) {
    const std::string body = std::string(4096, 'n');
    Response cut = Ok(body);
    // The connection ends after 1000 of 4096 bytes, so the transfer itself fails and no digest is
    // compared.
    cut.cutAfter = 1000;
    // A host that stops sending after the first byte of the body.
    Response stalled = Ok(body);
    stalled.holdAt = 1;
    // Declared before the responses are used and captured by reference, so it has to outlive each
    // call of the release function.
    std::atomic<bool> goOn{false};  // only once the client has given up
    stalled.release = [&goOn] { return goOn.load(); };
    // A one-second window, for this test only.
    struct Window {
        Window() { DownloadTask::RateWindowSeconds = 1; }
        // The window is class-wide state. Restoring it in a destructor also covers an ASSERT that
        // leaves the test early.
        ~Window() { DownloadTask::RateWindowSeconds = DownloadTask::RateWindow; }
    } window;
    struct Case {
        const char* name;
        Response answer;
        std::string md5;
        // An empty fragment is found at position 0 of every string, so those cases ask only that
        // Error is not empty, which is checked separately.
        const char* error;  // fragment of the task's Error
    };
    const Case cases[] = {
        {"404", Status(404), Util::MD5ForBytes(body), "404"},
        {"500", Status(500), Util::MD5ForBytes(body), "500"},
        {"cut mid-body", cut, Util::MD5ForBytes(body), ""},
        {"wrong digest", Ok(body), Util::MD5ForBytes("something else"), "md5 not match"},
        // Last: the test server answers one request at a time, and this one it holds.
        {"stalled mid-body", stalled, Util::MD5ForBytes(body), ""},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that a target replaced by one case cannot hide or cause a
        // failure in the next.
        Doc("a.ab", "good old file");
        Answer("/1.1.0/a.ab", {c.answer});
        // Built by hand rather than with Entry, because the wrong-digest case needs an MD5 that
        // does not belong to the body.
        auto task = std::make_shared<DownloadTask>(FileVersion{"a.ab", Host() + "/1.1.0/a.ab", c.md5, 4096, 0},
                                                   Target("a.ab"));
        int64_t reported = 0;
        ASSERT_TRUE(RunToEnd(task->Start([&reported](int64_t n) { reported += n; }))) << c.name;
        EXPECT_FALSE(task->Success) << c.name;
        EXPECT_FALSE(task->Error.empty()) << c.name;
        EXPECT_NE(task->Error.find(c.error), std::string::npos) << c.name << ": " << task->Error;
        // Counted as received in full; the scheduler takes the bytes back out.
        EXPECT_EQ(reported, 4096) << c.name;
        EXPECT_EQ(task->DownloadedSize, 4096) << c.name;
        EXPECT_EQ(DocText("a.ab"), "good old file") << c.name;
        EXPECT_TRUE(Leftovers().empty()) << c.name;
    }
    // Opens the hold only after the stalled case has failed, so that its failure comes from the
    // rate limit and not from a late end of the body.
    goOn = true;
    // Four of the five cases fail in the transfer. The wrong digest arrives whole and is logged by
    // Judge as "Write file failed" instead.
    EXPECT_EQ(CountLogged("UpdateRes failed: " + Host() + "/1.1.0/a.ab err: "), 4);
}

TEST_F(DownloadTaskTest, AHostMayNotSendMoreThanTheListedSize) {
    // Holds stay shut until the test ends: only a file refused at once ends in time.
    auto open = std::make_shared<std::atomic<bool>>(false);
    // Five bytes against a list entry of four, with no length given ahead: the excess can be
    // noticed only while the body is read.
    Response unannounced = Ok("abcde");
    unannounced.omitLength = true;
    Response promise = Ok("a");
    // Announces 2^40 bytes and carries one, so the announcement alone has to be enough for the
    // refusal.
    promise.announce = uint64_t{1} << 40;
    promise.release = [open] { return open->load(); };
    Response trickleOver = Ok(std::string(4096, 'a'));
    trickleOver.omitLength = true;
    // The hold comes after 8 bytes, past the limit of 4. A client that waited for the end of the
    // body before checking would hang here.
    trickleOver.holdAt = 8;
    trickleOver.release = [open] { return open->load(); };
    struct Case {
        const char* name;
        std::string listed;  // the content the version list names
        Response answer;
        bool success;
        std::string error;
    };
    // The cap is the length of `listed`. An empty one takes the RequireEmptyBody path, since a cap
    // of 0 would mean no limit.
    const Case cases[] = {
        {"the listed size", "abcd", Ok("abcd"), true, ""},
        {"a byte more, announced", "abcd", Ok("abcde"), false, "Response body larger than 4 bytes"},
        {"a byte more, unannounced", "abcd", unannounced, false, "Response body larger than 4 bytes"},
        {"a terabyte announced", "abcd", promise, false, "Response body larger than 4 bytes"},
        {"more sent, then a hold", "abcd", trickleOver, false, "Response body larger than 4 bytes"},
        {"a listed empty file", "", Ok(""), true, ""},
        {"a byte for a listed empty file", "", Ok("x"), false, "Response body larger than 0 bytes"},
    };
    // The log grows over the whole test, so the expected count rises with each repeat: the 4-byte
    // message goes from 1 to 4, while the 0-byte message occurs once.
    std::map<std::string, int> failures;  // logged so far, by error
    for (const Case& c : cases) {
        Doc("a.ab", "good old file");
        Answer("/1.1.0/a.ab", {c.answer});
        auto task = std::make_shared<DownloadTask>(Entry("1.1.0", "a.ab", c.listed), Target("a.ab"));
        // An empty callback is allowed; the routine tests it before each report.
        ASSERT_TRUE(RunToEnd(task->Start({}))) << c.name;
        EXPECT_EQ(task->Success, c.success) << c.name;
        EXPECT_EQ(task->Error, c.error) << c.name;
        EXPECT_EQ(DocText("a.ab"), c.success ? c.listed : "good old file") << c.name;
        EXPECT_TRUE(Leftovers().empty()) << c.name;
        if (!c.success) {
            EXPECT_EQ(CountLogged("UpdateRes failed: " + Host() + "/1.1.0/a.ab err: " + c.error), ++failures[c.error])
                << c.name;
        }
    }
    // Lets answers that are still held come to an end. The release functions share ownership of
    // the flag, so it stays valid for as long as they do.
    open->store(true);
}

TEST_F(DownloadTaskTest, ASuccessfulTransferMakesItsFoldersAndReplacesTheTarget) {
    Doc("Bundles/Android/ui/a.ab", "old");
    Answer("/1.1.0/Bundles/Android/ui/a.ab", {Ok("fresh content")});
    auto task = std::make_shared<DownloadTask>(Entry("1.1.0", "Bundles/Android/ui/a.ab", "fresh content"),
                                               Target("Bundles/Android/ui/a.ab"));
    ASSERT_TRUE(RunToEnd(task->Start({})));
    EXPECT_TRUE(task->Success);
    EXPECT_EQ(task->Error, "");
    EXPECT_EQ(DocText("Bundles/Android/ui/a.ab"), "fresh content");
    // The space before the closing quote belongs to the logged format.
    EXPECT_EQ(CountLogged("download Task downloadFile: " + Host() + "/1.1.0/Bundles/Android/ui/a.ab "), 1);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadTaskTest, ProgressIsScaledToTheListedSizeAndTheRestComesAtTheEnd) {
    // A body of four bytes listed as 1 000 000: after one byte the fraction is 0.25.
    std::atomic<bool> release{false};
    Response held = Ok("abcd");
    held.holdAt = 1;
    held.release = [&release] { return release.load(); };
    Answer("/1.1.0/big.ab", {held});
    FileVersion file = Entry("1.1.0", "big.ab", "abcd");
    // Only the size is changed; the digest is still that of "abcd". The listed size caps the body
    // and scales the progress, but a shorter body with the right digest succeeds.
    file.Size = 1000000;
    auto task = std::make_shared<DownloadTask>(file, Target("big.ab"));
    std::vector<int64_t> increments;
    // The handle is kept to ask later whether the routine has ended.
    const engine::Coroutine c = Begin(task->Start([&increments](int64_t n) { increments.push_back(n); }));
    ASSERT_TRUE(RunUntil([&] { return !increments.empty(); }));
    EXPECT_EQ(increments, (std::vector<int64_t>{250000}));
    EXPECT_EQ(task->DownloadedSize, 250000);
    release = true;
    ASSERT_TRUE(RunUntil([&] { return !c.running(); }));
    // The last increment is what the first left over: 1000000 - 250000 = 750000. It is reported
    // whether or not the loop saw more progress after the release.
    EXPECT_EQ(increments, (std::vector<int64_t>{250000, 750000}));
    EXPECT_TRUE(task->Success);
}

TEST_F(DownloadTaskTest, AStoppedTransferLeavesNoTemporaryFile) {
    std::atomic<bool> release{false};
    Response held = Ok(std::string(1000, 'x'));
    held.holdAt = 10;
    held.release = [&release] { return release.load(); };
    Answer("/1.1.0/a.ab", {held});
    Doc("a.ab", "good old file");
    auto task = std::make_shared<DownloadTask>(Entry("1.1.0", "a.ab", std::string(1000, 'x')), Target("a.ab"));
    int64_t reported = 0;
    Begin(task->Start([&reported](int64_t n) { reported += n; }));
    // Waiting for a first increment makes sure that body bytes have arrived, so the stop falls in
    // the middle of the transfer.
    ASSERT_TRUE(RunUntil([&] { return reported > 0; }));
    EXPECT_TRUE(fs::exists(doc / "a.ab.rook-download"));
    // The routine holds a shared pointer to its task, so it has to be gone before reset() can run
    // the destructor, which removes the temporary file.
    engine::Engine::Shutdown();
    task.reset();
    // Opened only after the stop, so the transfer cannot have completed before it.
    release = true;
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(DocText("a.ab"), "good old file");
}

// The digest is taken from the body as it is written; what reaches the target must be exactly
// the file that digest describes, for small bodies (hashed inline) and large ones (hashed on a
// thread of their own), also when a stopped run left a partial temporary file behind and when
// a first attempt was cut off.
TEST_F(DownloadTaskTest, TheDigestTakenWhileWritingIsTheMD5OfTheFileOnDisk) {
    // Below OwnThreadFrom (1 MiB), so hashed inline. The large body has 16 MiB and 11 bytes:
    // WriteBehind starts nothing before 12 MiB are hashed (4 of lag and 8 of step), and the odd
    // tail is left for Finish to hand over.
    const std::string small = RandomBytes(8192, 1);
    // Large enough for its disk writes to be started while it arrives.
    const std::string large = RandomBytes(static_cast<size_t>(BodyDigest::OwnThreadFrom) * 16 + 11, 2);
    Response cut = Ok(large);
    // Half is 8 MiB and 5 bytes, so the digest's worker already has blocks when the transfer fails
    // and its unfinished digest is dropped.
    cut.cutAfter = large.size() / 2;
    Response pieces = Ok(large);
    pieces.chunkSize = 100000;
    struct Case {
        const char* name;
        std::string body;
        std::vector<Response> answers;  // one task per answer, the last must succeed
        std::string staleTemp;          // left beside the target by a stopped run
    };
    const Case cases[] = {
        {"small", small, {Ok(small)}, ""},
        {"large", large, {Ok(large)}, ""},
        {"large, in pieces", large, {pieces}, ""},
        {"after a partial file of a stopped run", small, {Ok(small)}, std::string(20000, 'z')},
        {"large, after a partial file", large, {Ok(large)}, large.substr(0, 5000) + "tail of another body"},
        {"restarted after a cut", large, {cut, Ok(large)}, ""},
    };
    for (const Case& c : cases) {
        Doc("a.ab", "good old file");
        // The 20000 stale bytes are more than the 8192 of the new body. If the old file were not
        // emptied first, its size would differ from the bytes written and the check would fail.
        if (!c.staleTemp.empty()) Doc("a.ab.rook-download", c.staleTemp);
        Answer("/1.1.0/a.ab", c.answers);
        for (size_t i = 0; i < c.answers.size(); ++i) {
            auto task = std::make_shared<DownloadTask>(Entry("1.1.0", "a.ab", c.body), Target("a.ab"));
            ASSERT_TRUE(RunToEnd(task->Start({}))) << c.name;
            const bool last = i + 1 == c.answers.size();
            EXPECT_EQ(task->Success, last) << c.name << " attempt " << i << ": " << task->Error;
            // Compared as a bool, so a failure does not print megabytes of body. After an attempt
            // that is not the last, the old text must still be there.
            EXPECT_EQ(DocText("a.ab") == c.body, last) << c.name << " attempt " << i;
        }
        // Reads the file back from disk, independently of the digest taken during the transfer.
        EXPECT_EQ(Util::md5file(Target("a.ab")), Util::MD5ForBytes(c.body)) << c.name;
        EXPECT_TRUE(Leftovers().empty()) << c.name;
    }
}

TEST_F(DownloadTaskTest, ACorruptedBodyFailsTheDigestAndLeavesTheGoodFile) {
    const std::string large = RandomBytes(static_cast<size_t>(BodyDigest::OwnThreadFrom) * 2, 3);
    // One body for each way of hashing: 10 bytes inline and 2 MiB on the digest's own thread.
    for (const std::string& body : {std::string("small body"), large}) {
        std::string corrupted = body;
        // Flips one bit and keeps the length, so the size checks pass and only the digest can
        // tell: "small body" is sent as "small!body".
        corrupted[corrupted.size() / 2] ^= 1;
        Doc("a.ab", "good old file");
        Answer("/1.1.0/a.ab", {Ok(corrupted)});
        auto task = std::make_shared<DownloadTask>(Entry("1.1.0", "a.ab", body), Target("a.ab"));
        ASSERT_TRUE(RunToEnd(task->Start({})));
        EXPECT_FALSE(task->Success) << body.size();
        EXPECT_EQ(task->Error, "md5 not match") << body.size();
        EXPECT_EQ(DocText("a.ab"), "good old file") << body.size();
        EXPECT_TRUE(Leftovers().empty()) << body.size();
    }
}

}  // namespace
}  // namespace rook
