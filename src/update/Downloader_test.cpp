/*
 * Drives the batch downloader through a frame-stepped engine against scripted host answers, and
 * checks queue order, start pacing, retries and the handling of bad input. A test queues answers
 * and entries, begins the Start routine, runs frames or seconds, then reads the outcome from the
 * log, the files under the document root and the downloader's counters. Timing is judged by the
 * frame or clock stamped on log lines. Where transfers must stay in flight, their answers are held
 * behind flags that the test raises later.
 */
#include "update/Downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/AppSettings.h"
#include "testing/UpdateTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::UpdateTest;

class DownloaderTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {});
    }
    // Frames at which the downloader started each file (its "downloadFile: " line).
    std::map<std::string, int> StartFrames(const std::string& prefix = "") const {
        // A file started twice keeps the frame of its later start, because each match overwrites
        // the entry. With a prefix such as "p2/" the search text narrows to the files below that
        // folder.
        std::map<std::string, int> out;
        for (const auto& s : Find("downloadFile: " + (doc / prefix).string())) {
            // Lines that also hold "download Task" are passed over, so the frame comes from the
            // downloader's own start line.
            if (s.text.find("download Task") != std::string::npos) continue;
            const size_t at = s.text.find(doc.string());
            std::string path = s.text.substr(at + doc.string().size() + 1);
            // The logged path ends at a space, so "downloadFile: <doc>/p2/f0 " gives the key
            // "p2/f0". A file name with a space in it would be cut short here.
            out[path.substr(0, path.find(' '))] = s.frame;
        }
        return out;
    }
};

// The first file has priority 0 and is appended without a sort. Adding p2 and then p1 sorts the
// queue each time, which moves p1 ahead of p2. The sizes add up as 10 + 20 + 30 = 60. A downloader
// on the stack will do, since AddTask does not call shared_from_this.
TEST_F(DownloaderTest, AddTaskOrdersByPriorityAndCountsTheFile) {
    Downloader d(5, "");
    d.AddTask({"p0", "", "", 10, 0});
    d.AddTask({"p2", "", "", 20, 2});
    d.AddTask({"p1", "", "", 30, 1});
    std::vector<std::string> order;
    for (const auto& f : d.Files) order.push_back(f.Name);
    EXPECT_EQ(order, (std::vector<std::string>{"p0", "p1", "p2"}));
    EXPECT_EQ(d.TotalCount, 3);
    EXPECT_EQ(d.TotalSize, 60);
}

// Eight files compete for five slots. The expected frames hold for a downloadStartsPerFrame of 1,
// which this test relies on without setting it.
TEST_F(DownloaderTest, StartsOneFilePerFrameAndAtMostMaxDownloadAtOnce) {
    std::map<std::string, std::atomic<bool>> release;
    std::vector<FileVersion> files;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f" + std::to_string(i);
        release[name] = false;
        Response held = Ok(name);
        // The pointer stays valid while later names are added, because std::map does not move its
        // elements.
        held.release = [flag = &release[name]] { return flag->load(); };
        Answer("/1.1.0/" + name, {held});
        files.push_back(Entry("1.1.0", name, name));
    }
    auto d = std::make_shared<Downloader>(5, files, nullptr, "");
    // The frame at which each file routine ended: it gives its slot back just before it
    // reports the file. The transfer's end comes earlier, by as many frames as the digest
    // check on its worker thread happens to take.
    std::map<std::string, int> ended;
    d->OnFileDowloaded([&ended](const std::string& name) { ended[name] = engine::Time::frameCount(); });
    const engine::Coroutine c = Begin(d->Start(false));
    engine::Engine::Run({.frames = 10});
    auto started = StartFrames();
    ASSERT_EQ(started.size(), 5u);
    // If f0 starts in frame n, f4 starts in frame n + 4, so ten frames are enough to fill the
    // slots.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(started["f" + std::to_string(i)], started["f0"] + i);
    EXPECT_EQ(d->downloading, 5);

    release["f2"] = true;
    ASSERT_TRUE(RunUntil([&] { return StartFrames().size() == 6; }));
    ASSERT_EQ(ended.size(), 1u);
    ASSERT_EQ(ended.count("f2"), 1u);
    // f5 heads the queue once f0 to f4 are taken. With one start a frame downloadFile leaves the
    // freed slot to the loop in Start, whose next turn comes a frame later.
    EXPECT_EQ(StartFrames()["f5"], ended["f2"] + 1);
    EXPECT_EQ(d->downloading, 5);
    // The scheduler never saw more than MaxDownload files in flight.
    for (const auto& s : Find("downloading: ")) EXPECT_LE(std::stoi(s.text.substr(s.text.find(": ") + 2)), 5) << s.text;

    for (auto& [name, flag] : release) flag = true;
    ASSERT_TRUE(RunUntil([&] { return !c.running(); }));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(DocText("f" + std::to_string(i)), "f" + std::to_string(i));
    EXPECT_EQ(d->FinishedCount, 8);
    EXPECT_EQ(d->downloading, 0);
    // No such warning means that one pass fetched all eight files.
    EXPECT_EQ(CountLogged("UpdateRes not complete!"), 0);
}

// The package setting lets several files start in one frame: as many as it names, or with 0 as
// many as there are free slots, never more than MaxDownload in flight.
TEST_F(DownloaderTest, StartsPerFrameLetsFreeSlotsFillInOneFrame) {
    // A failed ASSERT returns from the test at once, so the settings are put back by a destructor;
    // otherwise the override would leak into later tests.
    struct Restore {
        AppSettings saved = AppSettings::Current();
        ~Restore() { AppSettings::Set(saved); }
    } restore;
    // The offsets follow from five free slots: 0 lifts the limit and all five go in one frame, 2
    // splits them as 2 + 2 + 1, and 1 spreads them over five frames.
    const struct {
        int32_t perFrame;
        std::vector<int> offsets;  // start frames of f0..f4, from f0's
    } cases[] = {
        {0, {0, 0, 0, 0, 0}},
        {2, {0, 0, 1, 1, 2}},
        {1, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        AppSettings::Override("downloadStartsPerFrame=" + std::to_string(c.perFrame));
        // Each case gets its own folder, so its answers, files and start lines do not mix with
        // those of the cases before it.
        const std::string run = "p" + std::to_string(c.perFrame) + "/";
        std::map<std::string, std::atomic<bool>> release;
        std::vector<FileVersion> files;
        for (int i = 0; i < 8; ++i) {
            const std::string name = run + "f" + std::to_string(i);
            release[name] = false;
            Response held = Ok(name);
            held.release = [flag = &release[name]] { return flag->load(); };
            Answer("/1.1.0/" + name, {held});
            files.push_back(Entry("1.1.0", name, name));
        }
        auto d = std::make_shared<Downloader>(5, files, nullptr, "");
        std::map<std::string, int> ended;
        d->OnFileDowloaded([&ended](const std::string& name) { ended[name] = engine::Time::frameCount(); });
        const engine::Coroutine co = Begin(d->Start(false));
        engine::Engine::Run({.frames = 10});
        auto started = StartFrames(run);
        ASSERT_EQ(started.size(), 5u) << c.perFrame;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(started[run + "f" + std::to_string(i)] - started[run + "f0"], c.offsets[i])
                << c.perFrame << " f" << i;
        }
        EXPECT_EQ(d->downloading, 5) << c.perFrame;

        // Two slots come free. With one start a frame each is filled on the frame after it came
        // free, the second waiting its turn when both came free together; with more, the
        // scheduler runs at the frame's end and fills each in the frame it came free.
        release[run + "f1"] = true;
        release[run + "f3"] = true;
        ASSERT_TRUE(RunUntil([&] { return StartFrames(run).size() == 7; })) << c.perFrame;
        started = StartFrames(run);
        ASSERT_EQ(ended.size(), 2u) << c.perFrame;
        // The order in which f1 and f3 end is not fixed, so the expectations use the earlier and
        // the later end instead of the names.
        const int first = std::min(ended[run + "f1"], ended[run + "f3"]);
        const int second = std::max(ended[run + "f1"], ended[run + "f3"]);
        // If both end in frame 20, f5 starts in 21 and f6 in 22, as one start a frame makes it
        // wait. If they end in 20 and 25, f6 starts in 26.
        if (c.perFrame == 1) {
            EXPECT_EQ(started[run + "f5"], first + 1);
            EXPECT_EQ(started[run + "f6"], std::max(second + 1, first + 2));
        } else {
            // Here downloadFile calls StartQueued itself right after reporting the file, so the
            // next start shares the frame of the end. Two ends in one frame still fit the limit of
            // 2.
            EXPECT_EQ(started[run + "f5"], first) << c.perFrame;
            EXPECT_EQ(started[run + "f6"], second) << c.perFrame;
        }
        for (const auto& s : Find("downloading: ")) EXPECT_LE(std::stoi(s.text.substr(s.text.find(": ") + 2)), 5);

        // The held answers point to flags in this round's map, so the transfers have to finish
        // before the loop body ends.
        for (auto& [name, flag] : release) flag = true;
        ASSERT_TRUE(RunUntil([&] { return !co.running(); })) << c.perFrame;
        EXPECT_EQ(d->FinishedCount, 8) << c.perFrame;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(DocText(run + "f" + std::to_string(i)), run + "f" + std::to_string(i));
    }
}

TEST_F(DownloaderTest, AFailedFileIsFetchedAloneInANewPassOneSecondLater) {
    // The host first serves a damaged copy of b, then the right one.
    Answer("/1.1.0/a.ab", {Ok("aaaa")});
    // The damaged copy has the listed length of 6 bytes, so it is the digest that gives it away.
    Answer("/1.1.0/b.ab", {Ok("bbbbbx"), Ok("bbbbbb")});
    std::vector<std::string> downloaded;
    int progressCalls = 0;
    auto d = std::make_shared<Downloader>(
        5, std::vector<FileVersion>{Entry("1.1.0", "a.ab", "aaaa"), Entry("1.1.0", "b.ab", "bbbbbb")},
        [&progressCalls](const std::shared_ptr<Downloader>& self) {
            ++progressCalls;
            EXPECT_LE(self->FinishedCount, self->TotalCount);
        },
        "PreHotUpdate");
    d->OnFileDowloaded([&downloaded](const std::string& name) { downloaded.push_back(name); });
    ASSERT_TRUE(RunToEnd(d->Start(false)));

    // One file remains because the pass counted two files and finished one.
    const auto incomplete = Find("UpdateRes not complete! remaining: 1");
    ASSERT_EQ(incomplete.size(), 1u);
    // The retry pass takes the failed files alone, so a is requested once and b twice.
    EXPECT_EQ(Requests("/1.1.0/a.ab"), 1);
    EXPECT_EQ(Requests("/1.1.0/b.ab"), 2);
    const auto starts = Find("downloadFile: " + (doc / "PreHotUpdate/b.ab").string() + " ");
    ASSERT_EQ(starts.size(), 2u);
    // Start logs the warning, waits a second and then begins the new pass. The small allowance
    // covers rounding of the clock.
    EXPECT_GE(starts[1].clock - incomplete[0].clock, 1.0 - 1e-6);
    EXPECT_EQ(CountLogged("UpdateRes failed: b.ab err: md5 not match"), 1);

    EXPECT_EQ(DocText("PreHotUpdate/a.ab"), "aaaa");
    EXPECT_EQ(DocText("PreHotUpdate/b.ab"), "bbbbbb");
    EXPECT_EQ(downloaded, (std::vector<std::string>{"a.ab", "b.ab"}));
    // The retry pass counts only b; the expected bytes grew by b's size again.
    EXPECT_EQ(d->TotalCount, 1);
    EXPECT_EQ(d->FinishedCount, 1);
    EXPECT_EQ(d->TotalSize, 4 + 6 + 6);
    // The damaged copy's 6 bytes were counted as they came in and taken off when the file failed,
    // which leaves 4 for a and 6 for the good b.
    EXPECT_EQ(d->FinishedSize, 4 + 6);
    EXPECT_GT(progressCalls, 0);
}

// All three callbacks throw, yet the file must be stored and counted, because each exception is
// caught and logged around the callback.
TEST_F(DownloaderTest, FailingCallbacksDoNotStallTheDownload) {
    Answer("/1.1.0/a.ab", {Ok("aaaa")});
    auto d = std::make_shared<Downloader>(
        1, std::vector<FileVersion>{Entry("1.1.0", "a.ab", "aaaa")},
        [](const std::shared_ptr<Downloader>&) { throw std::runtime_error("progress broke"); }, "");
    d->OnFileDowloaded([](const std::string&) { throw std::runtime_error("done broke"); });
    d->OnFileProgress([](const std::string&, float) { throw std::runtime_error("file progress broke"); });
    ASSERT_TRUE(RunToEnd(d->Start(false)));
    EXPECT_EQ(DocText("a.ab"), "aaaa");
    EXPECT_EQ(d->FinishedCount, 1);
    // The number of progress reports depends on how the bytes arrive, and this text also matches
    // "file progress broke", so a lower bound is checked. The finished file is reported once,
    // hence the exact count below.
    EXPECT_GE(CountLogged("progress broke"), 1);
    EXPECT_EQ(CountLogged("done broke"), 1);
}

// A refused path frees its slot but raises neither FinishedCount nor the list of failed files. The
// pass therefore ends with 2 - 1 = 1 remaining and nothing to retry, and Start returns instead of
// looping.
TEST_F(DownloaderTest, AnEscapingNameIsRefusedAndNotRetried) {
    Answer("/1.1.0/a.ab", {Ok("aaaa")});
    auto d = std::make_shared<Downloader>(5, "");
    d->AddTask(Entry("1.1.0", "../outside.ab", "x"));
    d->AddTask(Entry("1.1.0", "a.ab", "aaaa"));
    ASSERT_TRUE(RunToEnd(d->Start(false)));
    EXPECT_FALSE(fs::exists(root / "outside.ab"));
    EXPECT_EQ(DocText("a.ab"), "aaaa");
    EXPECT_EQ(CountLogged("UpdateRes not complete! remaining: 1"), 1);
    EXPECT_EQ(CountLogged("refused the path"), 1);
}

TEST_F(DownloaderTest, ADaemonIdlesInOneSecondStepsAndTakesFilesAddedLater) {
    Answer("/1.1.0/late.ab", {Ok("late")});
    auto d = std::make_shared<Downloader>(2, "");
    std::vector<std::string> progress;
    d->OnFileProgress([&progress](const std::string& name, float f) {
        EXPECT_LE(f, 1.0f);
        progress.push_back(name);
    });
    const engine::Coroutine c = Begin(d->Start(true));
    // The idle daemon logs its queue length after each one-second wait, so 3.5 seconds give at
    // least three lines.
    engine::Engine::Run({.realSeconds = 3.5});
    const auto idle = Find("Files.Count: 0");
    ASSERT_GE(idle.size(), 3u);
    // After the one-second wait the loop also waits for the next frame, so a step may be longer by
    // a frame, taken here as 1/30 second.
    for (size_t i = 1; i < idle.size(); ++i) EXPECT_NEAR(idle[i].clock - idle[i - 1].clock, 1.0, 1.0 / 30 + 1e-6);

    // The daemon may be in the middle of its idle wait; it finds the file when that wait ends.
    d->AddTask(Entry("1.1.0", "late.ab", "late"));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(doc / "late.ab"); }));
    EXPECT_EQ(DocText("late.ab"), "late");
    EXPECT_FALSE(progress.empty());
    engine::Engine::Run({.realSeconds = 2});
    // An emptied queue sends a daemon back to waiting, where a plain run would have returned.
    EXPECT_TRUE(c.running());
}

TEST_F(DownloaderTest, AFileServedLargerThanListedFailsAndIsFetchedAgain) {
    // The host first sends more than the list names (and says so), then the right file.
    Answer("/1.1.0/a.ab", {Ok("aaaa")});
    // One mebibyte against a listed 6 bytes: the error text expected below shows that the size
    // limit stops the transfer, not the digest check.
    Answer("/1.1.0/b.ab", {Ok(std::string(1 << 20, 'x')), Ok("bbbbbb")});
    auto d = std::make_shared<Downloader>(
        5, std::vector<FileVersion>{Entry("1.1.0", "a.ab", "aaaa"), Entry("1.1.0", "b.ab", "bbbbbb")}, nullptr, "");
    ASSERT_TRUE(RunToEnd(d->Start(false)));
    EXPECT_EQ(CountLogged("UpdateRes failed: b.ab err: Response body larger than 6 bytes"), 1);
    EXPECT_EQ(CountLogged("UpdateRes not complete! remaining: 1"), 1);
    EXPECT_EQ(Requests("/1.1.0/b.ab"), 2);
    EXPECT_EQ(DocText("a.ab"), "aaaa");
    EXPECT_EQ(DocText("b.ab"), "bbbbbb");
    // The broken first attempt must leave no partial file behind once the retry has succeeded.
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace rook
