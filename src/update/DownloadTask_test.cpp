#include "update/DownloadTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <numeric>
#include <vector>

#include "testing/UpdateTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::UpdateTest;

class DownloadTaskTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {});
    }
    std::string Target(const std::string& rel) const { return (doc / rel).string(); }
};

TEST_F(DownloadTaskTest, WriteFileReplacesOnlyWithTheRightDigest) {
    const std::string path = Target("Lua/deep/a.zip");
    EXPECT_FALSE(DownloadTask::CheckFile(path, Util::MD5ForBytes("new")));
    EXPECT_EQ(CountLogged("Write file failed: " + path + ", file not found"), 1);

    EXPECT_TRUE(DownloadTask::WriteFile(path, "new", Util::MD5ForBytes("new")));
    EXPECT_EQ(DocText("Lua/deep/a.zip"), "new");
    EXPECT_TRUE(DownloadTask::CheckFile(path, Util::MD5ForBytes("new")));

    // A damaged copy is refused before it can replace the good file.
    EXPECT_FALSE(DownloadTask::WriteFile(path, "damaged", Util::MD5ForBytes("new")));
    EXPECT_EQ(CountLogged("Write file failed: " + path + ", md5 not match"), 1);
    EXPECT_EQ(DocText("Lua/deep/a.zip"), "new");
    EXPECT_FALSE(DownloadTask::CheckFile(path, Util::MD5ForBytes("other")));
    EXPECT_EQ(CountLogged("Write file failed: " + path + ", md5 not match"), 2);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadTaskTest, AFailedTransferNeverReplacesTheGoodFile) {
    const std::string body = std::string(4096, 'n');
    Response cut = Ok(body);
    cut.cutAfter = 1000;
    // A host that stops sending after the first byte of the body.
    Response stalled = Ok(body);
    stalled.holdAt = 1;
    std::atomic<bool> goOn{false};  // only once the client has given up
    stalled.release = [&goOn] { return goOn.load(); };
    // A one-second window, for this test only.
    struct Window {
        Window() { DownloadTask::RateWindowSeconds = 1; }
        ~Window() { DownloadTask::RateWindowSeconds = DownloadTask::RateWindow; }
    } window;
    struct Case {
        const char* name;
        Response answer;
        std::string md5;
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
        Doc("a.ab", "good old file");
        Answer("/1.1.0/a.ab", {c.answer});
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
    goOn = true;
    EXPECT_EQ(CountLogged("UpdateRes failed: " + Host() + "/1.1.0/a.ab err: "), 4);
}

TEST_F(DownloadTaskTest, AHostMayNotSendMoreThanTheListedSize) {
    // Holds stay shut until the test ends: only a file refused at once ends in time.
    auto open = std::make_shared<std::atomic<bool>>(false);
    Response unannounced = Ok("abcde");
    unannounced.omitLength = true;
    Response promise = Ok("a");
    promise.announce = uint64_t{1} << 40;
    promise.release = [open] { return open->load(); };
    Response trickleOver = Ok(std::string(4096, 'a'));
    trickleOver.omitLength = true;
    trickleOver.holdAt = 8;
    trickleOver.release = [open] { return open->load(); };
    struct Case {
        const char* name;
        std::string listed;  // the content the version list names
        Response answer;
        bool success;
        std::string error;
    };
    const Case cases[] = {
        {"the listed size", "abcd", Ok("abcd"), true, ""},
        {"a byte more, announced", "abcd", Ok("abcde"), false, "Response body larger than 4 bytes"},
        {"a byte more, unannounced", "abcd", unannounced, false, "Response body larger than 4 bytes"},
        {"a terabyte announced", "abcd", promise, false, "Response body larger than 4 bytes"},
        {"more sent, then a hold", "abcd", trickleOver, false, "Response body larger than 4 bytes"},
        {"a listed empty file", "", Ok(""), true, ""},
        {"a byte for a listed empty file", "", Ok("x"), false, "Response body larger than 0 bytes"},
    };
    std::map<std::string, int> failures;  // logged so far, by error
    for (const Case& c : cases) {
        Doc("a.ab", "good old file");
        Answer("/1.1.0/a.ab", {c.answer});
        auto task = std::make_shared<DownloadTask>(Entry("1.1.0", "a.ab", c.listed), Target("a.ab"));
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
    file.Size = 1000000;
    auto task = std::make_shared<DownloadTask>(file, Target("big.ab"));
    std::vector<int64_t> increments;
    const engine::Coroutine c = Begin(task->Start([&increments](int64_t n) { increments.push_back(n); }));
    ASSERT_TRUE(RunUntil([&] { return !increments.empty(); }));
    EXPECT_EQ(increments, (std::vector<int64_t>{250000}));
    EXPECT_EQ(task->DownloadedSize, 250000);
    release = true;
    ASSERT_TRUE(RunUntil([&] { return !c.running(); }));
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
    ASSERT_TRUE(RunUntil([&] { return reported > 0; }));
    EXPECT_TRUE(fs::exists(doc / "a.ab.rook-download"));
    engine::Engine::Shutdown();
    task.reset();
    release = true;
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(DocText("a.ab"), "good old file");
}

}  // namespace
}  // namespace rook
