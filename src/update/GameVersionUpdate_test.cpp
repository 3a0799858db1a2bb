/*
 * Drives whole updates frame by frame against a scripted host and then compares the document root,
 * the log and the request counts with what was expected. A test sets up the package, the published
 * target or the staged files, sets RemoteVersion where an update needs a target, and runs a
 * GameVersion routine to its end or to a chosen moment. Interrupted states are made by stopping
 * the engine halfway or by laying out the files such a stop leaves. Request counts matter as much
 * as contents, since they show that files already present are not downloaded again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "update/GameVersion.h"
#include "update/PreReleaseDownloader.h"
#include "testing/UpdateTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::UpdateTest;

UpdateTest::Files Numbered(int n, const std::string& prefix = "f") {
    UpdateTest::Files files;
    for (int i = 0; i < n; ++i) {
        // Indexes below ten get a leading zero, so that name order equals index order up to 99:
        // Numbered(10) gives "f00.ab" to "f09.ab".
        const std::string name = prefix + (i < 10 ? "0" : "") + std::to_string(i) + ".ab";
        files.emplace_back(name, "content of " + name);
    }
    return files;
}

class GameVersionUpdate : public UpdateTest {
protected:
    // Every file of `files` is in the document root with its content, "version.txt" holds
    // `version` and the document list is that of `target` (by default `files`).
    void ExpectApplied(const Files& files, const std::string& version, const Files* target = nullptr) {
        for (const auto& [name, body] : files) EXPECT_EQ(DocText(name), body) << name;
        EXPECT_EQ(DocText("version.txt"), version);
        // The list can name more than `files`: an entry that the package already serves belongs to
        // the target but has no copy in the document root.
        EXPECT_EQ(DocList(), List(target ? *target : files));
        EXPECT_TRUE(Leftovers().empty());
    }
    void Stage(const Files& files) {
        for (const auto& [name, body] : files) Doc("PreHotUpdate/" + name, body);
    }
    // Gives the staged files the list entries that a transfer takes, so a test can call
    // transferPreHotUpdateFiles without a prepared list.
    std::vector<FileVersion> Entries(const Files& files) const {
        std::vector<FileVersion> out;
        for (const auto& [name, body] : files) out.push_back(Entry("1.1.0", name, body));
        return out;
    }
};

TEST_F(GameVersionUpdate, FirstLaunchRecordsThePackageVersion) {
    Package(" 1.2.3\r\n", {});
    GameVersion::checkDelOldRes();
    EXPECT_EQ(DocText("transfered_version.txt"), "1.2.3");
    // "version.txt" keeps the package's whitespace, while the parsed InAppVersion below still
    // equals 1.2.3.
    EXPECT_EQ(DocText("version.txt"), " 1.2.3\r\n");
    EXPECT_EQ(GameVersion::InAppVersion, Version("1.2.3"));
}

TEST_F(GameVersionUpdate, AReplacedPackageRemovesTheOldDownloadedContent) {
    Package("1.1.0", {});
    Doc("transfered_version.txt", "1.0.0");
    Doc("version.txt", "1.0.5");
    // The content below covers each kind of place the cleaning treats differently: the list, a
    // loose bundle, a bundle folder, the spared folder, both staging folders and a folder it does
    // not touch.
    Doc("Bundles/Android/version_list", Util::Zip("old"));
    Doc("Bundles/Android/top.ab", "old");
    Doc("Bundles/Android/ui/a.ab", "old");
    Doc("Bundles/Android/dynamicres/d.ab", "runtime download");
    Doc("PreHotUpdate/a.ab", "staged");
    Doc("PreReleaseUpdate/version.txt", "1.2.0");
    Doc("Lua/other.zip", "outside the cleaned folders");
    GameVersion::checkDelOldRes();
    EXPECT_EQ(CountLogged("CheckDelOldRes inAppVersion: 1.1.0, installedVersion: 1.0.0"), 1);
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(doc / "Bundles/Android"))
        left.push_back(fs::relative(e.path(), doc / "Bundles/Android").string());
    // Directory iteration has no defined order, so the paths are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dynamicres", "dynamicres/d.ab"}));
    EXPECT_FALSE(DocHas("PreHotUpdate"));
    EXPECT_FALSE(DocHas("PreReleaseUpdate"));
    EXPECT_EQ(DocText("transfered_version.txt"), "1.1.0");
    EXPECT_EQ(DocText("version.txt"), "1.1.0");
    EXPECT_EQ(DocText("Lua/other.zip"), "outside the cleaned folders");
}

TEST_F(GameVersionUpdate, TheSamePackageKeepsTheDownloadedContent) {
    Package("1.1.0\n", {});
    // Differs from the package text in whitespace alone, which must not count as a replaced
    // package.
    Doc("transfered_version.txt", " 1.1.0 ");
    Doc("version.txt", "1.1.4");
    Doc("Bundles/Android/ui/a.ab", "downloaded");
    GameVersion::checkDelOldRes();
    // The downloaded version is ahead of the package's 1.1.0 and must not be set back to it.
    EXPECT_EQ(DocText("version.txt"), "1.1.4");
    EXPECT_EQ(DocText("Bundles/Android/ui/a.ab"), "downloaded");
}

TEST_F(GameVersionUpdate, NothingToDownloadStillRecordsTheTarget) {
    // The published file has the same content as the packaged one, so the target differs by
    // version number only. The records must still move to 1.1.0, with no copy of the file made in
    // the document root.
    const Files files = {{"a.ab", "packaged"}};
    Package("1.0.0", files);
    Publish("1.1.0", files);
    GameVersion::RemoteVersion = Version("1.1.0");
    ASSERT_TRUE(RunToEnd(GameVersion::hotUpdate()));
    EXPECT_EQ(CountLogged("download_files is up to date"), 1);
    EXPECT_EQ(DocText("version.txt"), "1.1.0");
    EXPECT_EQ(DocList(), List(files));
    EXPECT_FALSE(DocHas("a.ab"));
    EXPECT_EQ(CountLogged("finishUpdate: no launcher"), 1);
}

TEST_F(GameVersionUpdate, SaveVersionInfoRecordsTheListThenTheTarget) {
    Package("1.0.0", {});
    const Files files = {{"Lua/deep/a.zip", "a"}, {"b.ab", "b"}, {"Bundles/Android/only-in-the-package.ab", "p"}};
    // Only the first two files are placed in the document root. The third is listed but absent
    // there, as a file served from the package would be.
    for (const auto& [name, body] : Files(files.begin(), files.begin() + 2)) Doc(name, body);
    // With no target the call must log and return before it writes either record.
    GameVersion::RemoteVersion.reset();
    GameVersion::saveVersionInfo(List(files));
    EXPECT_EQ(CountLogged("saveVersionInfo: there is no target version to record"), 1);
    EXPECT_FALSE(DocHas("version.txt"));
    EXPECT_FALSE(DocHas("Bundles/Android/version_list"));

    GameVersion::RemoteVersion = Version("1.1.0");
    GameVersion::saveVersionInfo(List(files));
    EXPECT_EQ(DocText("version.txt"), "1.1.0");
    EXPECT_EQ(DocList(), List(files));
    EXPECT_EQ(CountLogged("saveVersionInfo: cannot"), 0) << "a folder the package serves is no fault";
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(GameVersionUpdate, AHotUpdateDownloadsWhatDiffersThroughEveryHostFault) {
    Package("1.0.0", {{"same.ab", "packaged"}, {"changed.ab", "old"}});
    const Files target = {{"same.ab", "packaged"}, {"changed.ab", "new"}, {"Lua/deep/added.zip", "added"},
                          {"flaky.ab", "finally"}};
    Publish("1.1.0", target);
    Response cut = Ok("finally");
    // The connection ends after 3 of the 7 bytes of "finally", so the body arrives incomplete.
    cut.cutAfter = 3;
    // Four faulty answers come before the good one: two error statuses, a cut body and a complete
    // body with the wrong content. That makes 5 requests and 4 logged failures, with one file
    // remaining after each failed round.
    Answer("/1.1.0/flaky.ab", {Status(404), Status(500), cut, Ok("wrong body"), Ok("finally")});
    GameVersion::RemoteVersion = Version("1.1.0");
    ASSERT_TRUE(RunToEnd(GameVersion::hotUpdate()));
    // Of the four listed files "same.ab" matches the package, which leaves three to download.
    EXPECT_EQ(CountLogged("download_files3"), 1);
    ExpectApplied({{"changed.ab", "new"}, {"Lua/deep/added.zip", "added"}, {"flaky.ab", "finally"}}, "1.1.0", &target);
    EXPECT_FALSE(DocHas("same.ab"));
    EXPECT_EQ(Requests("/1.1.0/same.ab"), 0);
    EXPECT_EQ(Requests("/1.1.0/changed.ab"), 1);
    EXPECT_EQ(Requests("/1.1.0/flaky.ab"), 5);
    EXPECT_EQ(CountLogged("UpdateRes failed: flaky.ab err: "), 4);
    EXPECT_EQ(CountLogged("UpdateRes not complete! remaining: 1"), 4);
}

// A host that serves an error page for the list (gzipped, status 200) must not make the
// update "up to date": nothing is recorded until a real list arrives, and then all of it.
TEST_F(GameVersionUpdate, AListWithNoValidEntryRecordsNothingUntilARealListArrives) {
    Package("1.0.0", {{"same.ab", "packaged"}});
    const Files target = {{"same.ab", "packaged"}, {"new.ab", "fresh"}};
    Publish("1.1.0", target);
    const Response page = Ok(Util::Zip("<html><body>502 Bad Gateway</body></html>\n"));
    // The error page unzips properly, so only the check for valid entries can reject it. It is
    // served three times before the real list.
    Answer("/1.1.0/Bundles/Android/version_list", {page, page, page, Ok(Util::Zip(List(target)))});
    GameVersion::RemoteVersion = Version("1.1.0");
    Begin(GameVersion::hotUpdate());
    // Stops at the third request, when no real list has been served yet, so neither record may
    // exist.
    ASSERT_TRUE(RunUntil([&] { return Requests("/1.1.0/Bundles/Android/version_list") == 3; }));
    EXPECT_FALSE(DocHas("version.txt"));
    EXPECT_FALSE(DocHas("Bundles/Android/version_list"));
    ASSERT_TRUE(RunUntil([&] { return DocHas("version.txt"); }));
    // "same.ab" comes from the package, so only "new.ab" is expected as a file while the recorded
    // list names both.
    ExpectApplied({{"new.ab", "fresh"}}, "1.1.0", &target);
    EXPECT_EQ(CountLogged("no valid entry"), 3);
}

TEST_F(GameVersionUpdate, AHotUpdateStoppedHalfwayIsCompletedByTheNextRun) {
    Package("1.0.0", {});
    const Files target = Numbered(10);
    Publish("1.1.0", target);
    std::atomic<bool> release{false};
    Response held = Ok("content of f07.ab");
    // The body stalls after 4 bytes until the flag is set, which keeps "f07.ab" unfinished for as
    // long as the test needs.
    held.holdAt = 4;
    held.release = [&release] { return release.load(); };
    Answer("/1.1.0/f07.ab", {held});
    GameVersion::RemoteVersion = Version("1.1.0");
    Begin(GameVersion::hotUpdate());
    // Waits until the last file is in place while "f07.ab" is still a partial download, so the
    // stop certainly falls inside the update.
    ASSERT_TRUE(RunUntil([&] { return DocHas("f09.ab") && DocHas("f07.ab.rook-download"); }));
    // A restart stops the update's routines at this moment.
    engine::Engine::Shutdown();
    EXPECT_FALSE(DocHas("version.txt"));
    EXPECT_FALSE(DocHas("f07.ab"));
    EXPECT_TRUE(Leftovers().empty());
    // What a killed process leaves besides: an unfinished download and a damaged file.
    Doc("f08.ab.rook-download", "cont");
    // The name is right but the content is not, so the next run has to notice the difference and
    // fetch the file again.
    Doc("f08.ab", "damaged");
    release = true;

    ASSERT_TRUE(RunToEnd(GameVersion::hotUpdate()));
    ExpectApplied(target, "1.1.0");
    // An intact file costs no second request. "f07.ab" was asked for once before the stop and once
    // after it, and "f08.ab" a second time because of the damage.
    EXPECT_EQ(Requests("/1.1.0/f00.ab"), 1);
    EXPECT_EQ(Requests("/1.1.0/f07.ab"), 2);
    EXPECT_EQ(Requests("/1.1.0/f08.ab"), 2);
}

TEST_F(GameVersionUpdate, APreHotUpdateStagesTheMissingFilesThenTransfersThemAll) {
    Package("1.0.0", {});
    const Files target = Numbered(10);
    Publish("1.1.0", target);
    // Seven of ten files are staged already, so the first check has only "f07.ab" to "f09.ab" to
    // download.
    Stage(Files(target.begin(), target.begin() + 7));
    GameVersion::RemoteVersion = Version("1.1.0");

    // preUpdate starts the staging download as a separate coroutine and ends without waiting for
    // it, so the files have to be awaited below.
    ASSERT_TRUE(RunToEnd(GameVersion::preUpdate()));
    EXPECT_EQ(CountLogged("preUpdate: no launcher to enter the game"), 1);
    ASSERT_TRUE(RunUntil([&] { return DocHas("PreHotUpdate/f09.ab") && DocHas("PreHotUpdate/f08.ab") && DocHas("PreHotUpdate/f07.ab"); }));
    // A few more frames show that a finished staging download does not start the transfer by
    // itself.
    engine::Engine::Run({.frames = 3});
    EXPECT_EQ(Requests("/1.1.0/f00.ab"), 0);
    EXPECT_EQ(Requests("/1.1.0/f07.ab"), 1);
    EXPECT_FALSE(DocHas("f07.ab"));
    EXPECT_FALSE(DocHas("version.txt"));

    // The next check finds every file staged and applies the update.
    ASSERT_TRUE(RunToEnd(GameVersion::preUpdate()));
    ASSERT_TRUE(RunUntil([&] { return DocHas("version.txt"); }));
    ExpectApplied(target, "1.1.0");
    EXPECT_FALSE(DocHas("PreHotUpdate"));
    // The count is still 1: the second check moved the staged copy and asked the host for nothing.
    EXPECT_EQ(Requests("/1.1.0/f07.ab"), 1);
}

TEST_F(GameVersionUpdate, AStagedTransferKilledAtAnyPointConvergesWithoutDownloading) {
    Package("1.0.0", {});
    const Files target = Numbered(10);
    Publish("1.1.0", target);
    GameVersion::RemoteVersion = Version("1.1.0");
    struct Case {
        const char* name;
        int moved;   // files already in the document root
        int staged;  // files still in "PreHotUpdate", from the end of the list
    };
    // In each case every file is in the document root, in staging or in both, so the update can be
    // completed from the disk alone.
    const Case cases[] = {
        {"some moved", 4, 10},
        {"staging folder half deleted", 10, 4},
        {"staging folder deleted, version not written", 10, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(doc);
        fs::create_directories(doc);
        for (int i = 0; i < c.moved; ++i) Doc(target[i].first, target[i].second);
        // Staged files are counted from the end of the list: with 4 staged, i runs from 6 to 9;
        // with 0 the loop does nothing.
        for (int i = 10 - c.staged; i < 10; ++i) Doc("PreHotUpdate/" + target[i].first, target[i].second);
        ASSERT_TRUE(RunToEnd(GameVersion::preUpdate())) << c.name;
        ASSERT_TRUE(RunUntil([&] { return DocHas("version.txt"); })) << c.name;
        ExpectApplied(target, "1.1.0");
        EXPECT_FALSE(DocHas("PreHotUpdate")) << c.name;
    }
    // Checked once after all the cases, because the request counts add up over them.
    for (const auto& [name, body] : target) EXPECT_EQ(Requests("/1.1.0/" + name), 0) << name;
}

TEST_F(GameVersionUpdate, AStagedTransferWaitsAFrameAfterEveryTenthFile) {
    Package("1.0.0", {});
    const Files target = Numbered(25);
    Stage(target);
    GameVersion::RemoteVersion = Version("1.1.0");
    // The routine runs until its first wait. That comes when the tenth file has been moved, so
    // "f00.ab" to "f09.ab" are there before any frame has passed.
    const engine::Coroutine c = Begin(GameVersion::transferPreHotUpdateFiles(List(target), Entries(target)));
    EXPECT_TRUE(DocHas("f09.ab"));
    EXPECT_FALSE(DocHas("f10.ab"));
    engine::Engine::Frame();
    EXPECT_TRUE(c.running());
    EXPECT_TRUE(DocHas("f19.ab"));
    EXPECT_FALSE(DocHas("f20.ab"));
    engine::Engine::Frame();
    // The second frame moves the last five files. With 25 transferred there is no further wait in
    // the loop, and the routine goes on to the records.
    EXPECT_TRUE(DocHas("f24.ab"));
    // The records are written off the main thread, in the frames after the last file.
    ASSERT_TRUE(RunUntil([&] { return !c.running(); }));
    ExpectApplied(target, "1.1.0");
    EXPECT_FALSE(DocHas("PreHotUpdate"));
}

TEST_F(GameVersionUpdate, AStagedFileThatNeverMovesEndsInAStatusReset) {
    Package("1.0.0", {});
    const Files target = Numbered(25);
    Stage(Files(target.begin() + 1, target.end()));  // the first one is missing
    GameVersion::RemoteVersion = Version("1.1.0");
    const engine::Coroutine c = Begin(GameVersion::transferPreHotUpdateFiles(List(target), Entries(target)));
    // Nothing was transferred yet, so it waits right after the first file.
    EXPECT_FALSE(DocHas("f01.ab"));
    ASSERT_TRUE(RunUntil([&] { return !c.running(); }));
    const auto failures = Find("transfer files failed files: ");
    // The first pass moves 24 files and leaves one. Each retry gets only that one file, so all
    // four messages report 1.
    ASSERT_EQ(failures.size(), 4u);  // the pass and three nested retries
    EXPECT_NE(failures[0].text.find("failed files: 1"), std::string::npos);
    // Each retry follows a wait of one second; the small tolerance absorbs rounding of the clock
    // values.
    for (size_t i = 1; i < failures.size(); ++i) EXPECT_GE(failures[i].clock - failures[i - 1].clock, 1.0 - 1e-6);
    EXPECT_EQ(CountLogged("transfer files gave up after 3 retries"), 1);
    // Giving up puts the package version back and drops the list. Files already moved stay, and so
    // does the staging folder, which is deleted only after a complete transfer.
    EXPECT_EQ(DocText("version.txt"), "1.0.0");
    EXPECT_FALSE(DocHas("Bundles/Android/version_list"));
    EXPECT_EQ(DocText("f24.ab"), "content of f24.ab");
    EXPECT_TRUE(DocHas("PreHotUpdate"));
}

TEST_F(GameVersionUpdate, APreReleaseCacheIsMovedInFirstWhenItFitsTheTarget) {
    Package("1.0.0", {});
    const Files target = {{"a.ab", "A3"}, {"b.ab", "B3"}, {"c.ab", "C3"}};
    Publish("1.3.0", target);
    struct Case {
        const char* cached;
        bool transferred;
    };
    // With target 1.3.0 a cache for 1.3.0 is moved in, while one for 1.4.0 is left where it is and
    // the files are downloaded.
    for (const Case& c : {Case{"1.3.0", true}, Case{"1.4.0", false}}) {
        fs::remove_all(doc);
        fs::create_directories(doc);
        Doc("PreReleaseUpdate/version.txt", c.cached);
        Doc("PreReleaseUpdate/version_list", Util::Zip(List(target)));
        Doc("PreReleaseUpdate/a.ab", "A3");
        Doc("PreReleaseUpdate/b.ab", "B3");
        GameVersion::LocalVersion = Version("1.2.0");
        GameVersion::RemoteVersion = Version("1.3.0");
        GameVersion::PreDownloader = std::make_shared<PreReleaseDownloader>(std::string(c.cached));
        // Request counts carry on from the previous case, so only the difference belongs to this
        // one.
        const int before = Requests("/1.3.0/a.ab");
        ASSERT_TRUE(RunToEnd(GameVersion::hotUpdate())) << c.cached;
        ExpectApplied(target, "1.3.0");
        EXPECT_EQ(DocHas("PreReleaseUpdate"), !c.transferred) << c.cached;
        EXPECT_EQ(Requests("/1.3.0/a.ab") - before, c.transferred ? 0 : 1) << c.cached;
    }
    // "c.ab" is in neither cache, so both cases download it once.
    EXPECT_EQ(Requests("/1.3.0/c.ab"), 2);
}

}  // namespace
}  // namespace rook
