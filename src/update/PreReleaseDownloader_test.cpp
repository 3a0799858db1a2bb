#include "update/PreReleaseDownloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "testing/UpdateTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::UpdateTest;

enum class Cache { Empty, Unfinished, Finished };

class PreReleaseTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.2.0", {{"packaged.ab", "P"}});
    }
    void MakeCache(Cache state, const std::string& version, const Files& files = {}) {
        fs::remove_all(doc / "PreReleaseUpdate");
        if (state == Cache::Empty) return;
        Doc("PreReleaseUpdate/version.txt", version);
        if (state == Cache::Finished) Doc("PreReleaseUpdate/version_list", Util::Zip(List(files)));
    }
    std::string CacheText(const std::string& rel) const { return DocText("PreReleaseUpdate/" + rel); }
};

TEST_F(PreReleaseTest, DecidesWhenADownloadIsDue) {
    struct Case {
        const char* installed;
        std::optional<std::string> announced;
        Cache cache;
        const char* cached;
        bool due;
    };
    const Case cases[] = {
        {"1.2.0", "1.3.0", Cache::Empty, "", true},
        {"1.2.0", "1.3.0", Cache::Finished, "1.3.0", false},
        {"1.2.0", "1.3.0", Cache::Unfinished, "1.3.0", true},
        {"1.2.0", "1.3.0", Cache::Finished, "1.2.5", true},
        {"1.2.0", "1.2.0", Cache::Empty, "", false},
        {"1.2.0", std::nullopt, Cache::Empty, "", false},
        {"1.3.1", "1.3.0", Cache::Empty, "", false},
    };
    for (const Case& c : cases) {
        MakeCache(c.cache, c.cached);
        PreReleaseDownloader d(c.announced);
        EXPECT_EQ(d.NeedDownloadPreRelease(Version(c.installed)), c.due)
            << c.installed << " -> " << c.announced.value_or("none") << " cached " << c.cached;
        EXPECT_EQ(d.IsCurrentVersionFinished(), c.cache == Cache::Finished);
    }
}

TEST_F(PreReleaseTest, DecidesWhenTheCacheFitsAHotUpdate) {
    struct Case {
        Cache cache;
        const char* cached;
        const char* installed;
        const char* target;
        bool transfer;
    };
    const Case cases[] = {
        {Cache::Finished, "1.3.0", "1.2.0", "1.3.0", true},  {Cache::Unfinished, "1.3.0", "1.2.0", "1.4.0", true},
        {Cache::Finished, "1.3.0", "1.3.0", "1.3.0", false}, {Cache::Finished, "1.4.0", "1.2.0", "1.3.0", false},
        {Cache::Empty, "", "1.2.0", "1.3.0", false},
    };
    for (const Case& c : cases) {
        MakeCache(c.cache, c.cached);
        PreReleaseDownloader d(std::string("1.3.0"));
        EXPECT_EQ(d.NeedTransfer(Version(c.installed), Version(c.target)), c.transfer)
            << c.cached << " for " << c.installed << " -> " << c.target;
    }
    MakeCache(Cache::Finished, "1.2.0");
    PreReleaseDownloader stale(std::nullopt);
    stale.DelOldData(Version("1.2.0"));
    EXPECT_FALSE(DocHas("PreReleaseUpdate"));
}

TEST_F(PreReleaseTest, DownloadsOnlyChangedFilesIntoTheCacheAndRecordsItLast) {
    Doc("current.ab", "C");
    const Files announced = {{"packaged.ab", "P"}, {"current.ab", "C"}, {"new.ab", "N"}, {"Lua/new.zip", "L"}};
    Publish("1.3.0", announced);
    for (Cache start : {Cache::Empty, Cache::Unfinished}) {
        MakeCache(start, "1.3.0");
        if (start == Cache::Unfinished) Doc("PreReleaseUpdate/new.ab", "N");
        auto d = std::make_shared<PreReleaseDownloader>(std::string("1.3.0"));
        ASSERT_TRUE(RunToEnd(d->DownloadPreRelease()));
        EXPECT_EQ(CacheText("version.txt"), "1.3.0");
        EXPECT_EQ(Util::Unzip(CacheText("version_list")), List(announced));
        EXPECT_EQ(CacheText("new.ab"), "N");
        EXPECT_EQ(CacheText("Lua/new.zip"), "L");
        EXPECT_FALSE(DocHas("PreReleaseUpdate/packaged.ab"));
        EXPECT_FALSE(DocHas("PreReleaseUpdate/current.ab"));
    }
    EXPECT_EQ(Requests("/1.3.0/new.ab"), 1);  // the second run had it cached
    EXPECT_EQ(Requests("/1.3.0/Lua/new.zip"), 2);
    EXPECT_EQ(Requests("/1.3.0/packaged.ab") + Requests("/1.3.0/current.ab"), 0);
    EXPECT_EQ(CountLogged("GameVersionList.DownloadPreRelease2"), 1);
    EXPECT_EQ(CountLogged("GameVersionList.DownloadPreRelease1"), 1);
    // The live content is untouched.
    EXPECT_FALSE(DocHas("version.txt"));
    EXPECT_FALSE(DocHas("new.ab"));
}

TEST_F(PreReleaseTest, AFailedListFetchEndsTheDownloadForThisRun) {
    MakeCache(Cache::Unfinished, "1.3.0");
    for (const Response& answer : {Status(500), Ok("not gzip")}) {
        Answer("/1.3.0/Bundles/Android/version_list", {answer});
        auto d = std::make_shared<PreReleaseDownloader>(std::string("1.3.0"));
        ASSERT_TRUE(RunToEnd(d->DownloadPreRelease()));
        EXPECT_FALSE(d->Remote.has_value());
    }
    EXPECT_EQ(Requests("/1.3.0/Bundles/Android/version_list"), 2);
    EXPECT_EQ(CountLogged("Get remote version list failed: " + Host() + "/1.3.0/Bundles/Android/version_list"), 2);
    EXPECT_EQ(CacheText("version.txt"), "1.3.0");
    EXPECT_FALSE(DocHas("PreReleaseUpdate/version_list"));
}

TEST_F(PreReleaseTest, AnInterruptedDownloadOfANewerVersionLeavesAnUnfinishedCache) {
    const Files old = {{"a.ab", "A125"}};
    MakeCache(Cache::Finished, "1.2.5", old);
    Doc("PreReleaseUpdate/a.ab", "A125");
    std::atomic<bool> release{false};
    Publish("1.3.0", {{"a.ab", "A130"}});
    Response held = Ok("A130");
    held.release = [&release] { return release.load(); };
    Answer("/1.3.0/a.ab", {held});
    auto d = std::make_shared<PreReleaseDownloader>(std::string("1.3.0"));
    Begin(d->DownloadPreRelease());
    ASSERT_TRUE(RunUntil([&] { return Requests("/1.3.0/a.ab") == 1; }));
    engine::Engine::Shutdown();
    release = true;

    PreReleaseDownloader next(std::string("1.3.0"));
    EXPECT_EQ(next.LocalVersion, Version("1.3.0"));
    EXPECT_FALSE(next.IsCurrentVersionFinished());
    EXPECT_TRUE(next.NeedDownloadPreRelease(Version("1.2.0")));
    EXPECT_EQ(CacheText("a.ab"), "A125");
}

TEST_F(PreReleaseTest, TransfersEveryCachedFileButItsRecordsThenClearsTheCache) {
    MakeCache(Cache::Finished, "1.3.0");
    Doc("PreReleaseUpdate/z.ab", "Z");
    Doc("PreReleaseUpdate/Bundles/Android/b.ab", "B");
    Doc("PreReleaseUpdate/Bundles/Android/ui/c.ab", "C");
    Doc("PreReleaseUpdate/Lua/version.txt", "skipped by name");
    Doc("PreReleaseUpdate/a.ab.rook-download", "unfinished");
    Doc("PreReleaseUpdate/version.txt.1a2b3c4d.tmp", "unfinished");
    const std::string dir = PreReleaseDownloader::DirPath();
    EXPECT_EQ(dir, (doc / "PreReleaseUpdate").string());
    EXPECT_EQ(PreReleaseDownloader::GetAllFilesToTransfer(),
              (std::vector<std::string>{dir + "/z.ab", dir + "/Bundles/Android/b.ab", dir + "/Bundles/Android/ui/c.ab"}));

    auto d = std::make_shared<PreReleaseDownloader>(std::string("1.3.0"));
    ASSERT_TRUE(RunToEnd(d->DoTransfer()));
    EXPECT_EQ(CountLogged("GameVersionList.TransferPreReleaseFiles 3"), 1);
    EXPECT_EQ(DocText("z.ab"), "Z");
    EXPECT_EQ(DocText("Bundles/Android/ui/c.ab"), "C");
    EXPECT_FALSE(DocHas("Lua/version.txt"));
    EXPECT_FALSE(DocHas("version.txt"));
    EXPECT_FALSE(DocHas("PreReleaseUpdate"));
}

}  // namespace
}  // namespace rook
