/*
 * Checks a version list's life in three stages, each with its own fixture: text is parsed into
 * entries, entries are compared with the files on the device, and the list is fetched from a local
 * test host with retries. The fixtures call UpdateTest::SetUp first, then lay out a package, and
 * the later two set GameVersion::RemoteVersion by hand because no gate is asked. The comparison
 * tests fill Remote and InApp themselves and run only genDownloadList, while the fetch tests go
 * through Prepare or syncRemote and read the requests, the log and the resulting lists.
 */
#include "update/FileVersionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/PathGuard.h"
#include "update/GateConfig.h"
#include "testing/UpdateTest.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using testing::UpdateTest;

const std::string kDigest = "0123456789abcdef0123456789abcdef";

// Reduces entries to names but keeps their order, so the expectations below also pin the order of
// the download lists.
std::vector<std::string> Names(const std::vector<FileVersion>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.Name);
    return out;
}

class FileVersionListParse : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {});
    }
};

TEST_F(FileVersionListParse, KeepsWellFormedLinesAndLogsTheOthers) {
    // The empty line between the two entries must pass silently: the bare prefix is counted at the
    // end, and only "b=x", with two fields instead of three, may add to it.
    const auto list = FileVersionList::parse("http://cdn/1.1.0", "a=" + kDigest + "=10\n\nb=x");
    ASSERT_EQ(list.size(), 1u);
    const FileVersion* a = list.Find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, (FileVersion{"a", "http://cdn/1.1.0/a", kDigest, 10, 0}));
    EXPECT_EQ(CountLogged("Invalid file info: b"), 1);
    EXPECT_EQ(CountLogged("Invalid file info"), 1);
}

TEST_F(FileVersionListParse, RefusesNamesThatLeaveTheirFolderOrBreakTheFields) {
    // The name with a NUL needs its explicit length of 3; as a plain literal it would end at the
    // NUL and become "a", which is a valid name.
    const std::string bad[] = {
        "../escape",       "a/../../escape",    "/etc/passwd",        "dir\\file",  "a//b",
        "a/",              "./a",               std::string("a\0b", 3), "version.txt", "transfered_version.txt",
        "Bundles/Android/version_list", "PreHotUpdate/a", "PreReleaseUpdate/version.txt", "a.rook-download",
        "C:/x",
    };
    for (const std::string& name : bad) {
        const std::string shown = "Invalid file info: " + PathGuard::Printable(name);
        // Counts match a shorter text inside longer lines, so "a/" also matches what
        // "a/../../escape" and "a//b" logged earlier in this loop. Only the difference tells what
        // this one name added.
        const int before = CountLogged(shown);
        const auto list = FileVersionList::parse("h", name + "=" + kDigest + "=1\n");
        EXPECT_TRUE(list.empty()) << PathGuard::Printable(name);
        EXPECT_EQ(CountLogged(shown) - before, 1) << PathGuard::Printable(name);
    }
    struct Case {
        const char* line;
        const char* logged;
    };
    // Each line spoils one thing and keeps the rest well formed, so a refusal can come only from
    // that field. The last one has an empty name, which leaves just the prefix in the log.
    const Case fields[] = {
        {"short=abc=1", "Invalid file info: short"},                     // digest too short
        {"neg=0123456789abcdef0123456789abcdef=-1", "Invalid file info: neg"},
        {"word=0123456789abcdef0123456789abcdef=ten", "Invalid file info: word"},
        {"four=0123456789abcdef0123456789abcdef=1=2", "Invalid file info: four"},
        {"=0123456789abcdef0123456789abcdef=1", "Invalid file info: "},
    };
    for (const Case& c : fields) {
        EXPECT_TRUE(FileVersionList::parse("h", c.line).empty()) << c.line;
        // At least one rather than exactly one: the bare prefix of the last case also matches the
        // lines logged for the four cases before it.
        EXPECT_GE(CountLogged(c.logged), 1) << c.line;
    }
}

TEST_F(FileVersionListParse, ARepeatedNameKeepsTheFirstEntry) {
    // The first line ends in CRLF, and its size must still read as 1, not as "1" with a carriage
    // return. The third line is valid by itself, with 32 digits and a decimal size, so only the
    // repeated name can keep it out.
    const auto list = FileVersionList::parse(
        "h", "Lua/a.zip=" + kDigest + "=1\r\nother=" + kDigest + "=2\nLua/a.zip=ffffffffffffffffffffffffffffffff=3\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.Find("Lua/a.zip")->Size, 1);
    // The refused repeat takes no slot: "other" stays second in list order, and the size of the
    // list is 2.
    EXPECT_EQ(list.entries()[1].Name, "other");
    EXPECT_EQ(CountLogged("Repeated file info: Lua/a.zip"), 1);
    // Upper-case digests compare like the lower-case digests of local files.
    EXPECT_EQ(FileVersionList::parse("h", "u=0123456789ABCDEF0123456789ABCDEF=1").Find("u")->MD5, kDigest);
}

// The comparison of a target list against the document root, the staging folder and the package.
class FileVersionListCompare : public UpdateTest {
protected:
    // The package holds one file the targets leave unchanged and one they replace.
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {{"same.ab", "packaged"}, {"changed.ab", "old"}});
        GameVersion::RemoteVersion = Version("1.1.0");
    }
    // Runs the comparison alone, without network or package reading. The InApp list repeats the
    // files given to Package in SetUp, and the two must be kept in step. The list is held by a
    // shared_ptr because its class derives from enable_shared_from_this.
    std::shared_ptr<FileVersionList> Compare(const std::string& dir, bool staged, const Files& target) {
        auto list = std::make_shared<FileVersionList>(dir, staged);
        list->Remote = FileVersionList::parse(Host() + "/1.1.0", List(target));
        list->InApp = FileVersionList::parse(Host() + "/1.1.0", List({{"same.ab", "packaged"}, {"changed.ab", "old"}}));
        EXPECT_TRUE(RunToEnd(list->genDownloadList()));
        return list;
    }
};

TEST_F(FileVersionListCompare, HotUpdateDownloadsWhatNeitherTheDocumentRootNorThePackageHas) {
    Doc("current.ab", "v2");
    Doc("stale.ab", "v1");
    const auto list = Compare("", false,
                              {{"same.ab", "packaged"},    // package has it: not downloaded
                               {"changed.ab", "new"},      // package has another digest
                               {"current.ab", "v2"},       // document root has it
                               {"stale.ab", "v2"},         // document root has a wrong digest
                               {"missing.ab", "fresh"}});  // nowhere
    // The result follows the order of the target list, not the reason a file is needed: replaced,
    // stale, then absent.
    EXPECT_EQ(Names(list->NeedDownloadFiles), (std::vector<std::string>{"changed.ab", "stale.ab", "missing.ab"}));
    // With no staging folder nothing counts as staged already, so both lists hold the same files.
    EXPECT_EQ(list->AllDownloadFiles, list->NeedDownloadFiles);
}

TEST_F(FileVersionListCompare, PreHotUpdateCountsStagedFilesButNotCurrentOnes) {
    // The digest decides, not the presence of a file: staged.ab matches the target's "v2", while
    // broken.ab is in the staging folder with other content and must be fetched again.
    Doc("PreHotUpdate/staged.ab", "v2");
    Doc("PreHotUpdate/broken.ab", "damaged");
    Doc("current.ab", "v2");
    Doc("old.ab", "v1");
    const auto list = Compare("PreHotUpdate", true,
                              {{"staged.ab", "v2"}, {"broken.ab", "v2"}, {"current.ab", "v2"}, {"old.ab", "v2"},
                               {"same.ab", "packaged"}});
    EXPECT_EQ(Names(list->NeedDownloadFiles), (std::vector<std::string>{"broken.ab", "old.ab"}));
    // staged.ab is not downloaded again but still belongs to what the staging folder must hold.
    // current.ab and same.ab are in neither list, since the document root and the package already
    // have them.
    EXPECT_EQ(Names(list->AllDownloadFiles), (std::vector<std::string>{"staged.ab", "broken.ab", "old.ab"}));
}

TEST_F(FileVersionListCompare, ComparesAtMostFortyEntriesAFrame) {
    Files target;
    // 81 is two full batches of 40 plus one, the smallest count that needs a third frame; 80
    // entries would end in the second.
    for (int i = 0; i < 81; ++i) target.emplace_back("f" + std::to_string(i), "x");
    auto list = std::make_shared<FileVersionList>("", false);
    list->Remote = FileVersionList::parse("h", List(target));
    const engine::Coroutine c = Begin(list->genDownloadList());
    // Waits before entries 1, 41 and 81: three frames, not two.
    for (int frame = 1; frame <= 2; ++frame) {
        engine::Engine::Frame();
        EXPECT_TRUE(c.running()) << frame;
    }
    engine::Engine::Frame();
    EXPECT_FALSE(c.running());
    // InApp stays empty here and no file is written, so every entry counts as missing and none may
    // be lost where one batch ends and the next begins.
    EXPECT_EQ(list->NeedDownloadFiles.size(), 81u);
}

class FileVersionListFetch : public UpdateTest {
protected:
    // RemoteVersion supplies the "1.1.0" in the requested address; without it
    // GameVersion::VersionHostUrl() has no value.
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {{"same.ab", "packaged"}});
        GameVersion::RemoteVersion = Version("1.1.0");
    }
};

TEST_F(FileVersionListFetch, RetriesEveryFaultOfTheHostUntilAListArrives) {
    const Files target = {{"same.ab", "packaged"}, {"new.ab", "fresh"}};
    // The body is a correct list, so only the broken-off transfer can make this answer fail.
    Response cut = Ok(Util::Zip(List(target)));
    cut.cutAfter = 5;
    // The answers are used in order, one for each request: four faults of different kinds, then
    // the good list, which gives five requests and four logged failures.
    Answer("/1.1.0/Bundles/Android/version_list",
           {Status(404), Status(500), cut, Ok("plain text, not gzip"), Ok(Util::Zip(List(target)))});
    auto list = std::make_shared<FileVersionList>("", false);
    ASSERT_TRUE(RunToEnd(list->Prepare()));
    EXPECT_EQ(Requests("/1.1.0/Bundles/Android/version_list"), 5);
    const auto failures = Find("Get remote version list failed: " + Host() + "/1.1.0/Bundles/Android/version_list");
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].text.find("404"), std::string::npos);
    EXPECT_NE(failures[1].text.find("500"), std::string::npos);
    EXPECT_NE(failures[3].text.find("not gzip"), std::string::npos);
    // Retries must lie a second apart; the small tolerance absorbs rounding in the clock values.
    for (size_t i = 1; i < failures.size(); ++i) EXPECT_GE(failures[i].clock - failures[i - 1].clock, 1.0 - 1e-6);
    // The kept content is the inflated text, not the gzip bytes that were sent.
    EXPECT_EQ(list->RemoteVersionListContent, List(target));
    EXPECT_EQ(list->Remote.size(), 2u);
    EXPECT_EQ(list->InApp.size(), 1u);
    EXPECT_EQ(Names(list->NeedDownloadFiles), (std::vector<std::string>{"new.ab"}));
}

TEST_F(FileVersionListFetch, AProductionStageMovesToTheNextBackupHostAfterAFailure) {
    engine::WebRequestTestServer backup;
    backup.Handle("GET", "/1.1.0/Bundles/Android/version_list", [](const auto&, Response& r) {
        r.body = Util::Zip(List({{"b.ab", "backup"}}));
    });
    backup.Start();
    InApp("stage", "ChinaProduction");
    // The main host is this fixture's server, and the second of the two backup hosts is the server
    // started above.
    InApp("configServer.json", R"({"ChinaProduction": {"Hotupdate": ")" + Host() + R"(", "BackupHotupdates": ["http://127.0.0.1:1", ")" +
                                   backup.Url("") + R"("]}})");
    Answer("/1.1.0/Bundles/Android/version_list", {Status(500)});
    auto list = std::make_shared<FileVersionList>("", false);
    ASSERT_TRUE(RunToEnd(list->syncRemote()));
    EXPECT_EQ(Requests("/1.1.0/Bundles/Android/version_list"), 1);
    // The index counts from 0, so 1 is the second backup host, the one that answers.
    EXPECT_EQ(GateConfig::backupCDNIdx, 1);
    ASSERT_NE(list->Remote.Find("b.ab"), nullptr);
    // Entries carry the address of the host that delivered the list, so their downloads go to that
    // host too.
    EXPECT_EQ(list->Remote.Find("b.ab")->Url, backup.Url("/1.1.0/b.ab"));
    engine::Engine::Shutdown();
    backup.Stop();
}

TEST_F(FileVersionListFetch, AMissingPackageListMakesEveryFileCountAsMissing) {
    // The package still holds same.ab with the target's digest, but the comparison goes by the
    // package's list. Without it the run continues with an empty list and downloads the file.
    fs::remove(content / "Bundles/Android/version_list");
    Publish("1.1.0", {{"same.ab", "packaged"}});
    auto list = std::make_shared<FileVersionList>("", false);
    ASSERT_TRUE(RunToEnd(list->Prepare()));
    EXPECT_EQ(Names(list->NeedDownloadFiles), (std::vector<std::string>{"same.ab"}));
    EXPECT_GE(CountLogged("Cannot read the package's version list"), 1);
}

// A host that answers 200 with something that is not a list must not make the update "up to
// date": that would record the new version with none of its files.
TEST_F(FileVersionListFetch, AnAnswerWithNoValidEntryIsAFailedFetch) {
    const Files target = {{"same.ab", "packaged"}, {"new.ab", "fresh"}};
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += "<p>line " + std::to_string(i) + " of an error page</p>\n";
    std::string bomb;
    // Gzip members may be joined into one stream, so 16 copies of a zipped 8 MiB block make a
    // small body that inflates to 128 MiB, twice the limit of 67108864 bytes (64 MiB) expected in
    // the message.
    const std::string member = Util::Zip(std::string(8u << 20, 'x'));
    for (int i = 0; i < 16; ++i) bomb += member;  // 128 MiB inflated
    Answer("/1.1.0/Bundles/Android/version_list",
           {Ok(Util::Zip("<html><body>Service unavailable</body></html>")), Ok(Util::Zip("")), Ok(Util::Zip(junk)),
            Ok(bomb), Ok(Util::Zip(List(target)))});
    auto list = std::make_shared<FileVersionList>("", false);
    ASSERT_TRUE(RunToEnd(list->Prepare()));
    EXPECT_EQ(Requests("/1.1.0/Bundles/Android/version_list"), 5);
    const auto failures = Find("Get remote version list failed: ");
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].text.find("no valid entry"), std::string::npos) << failures[0].text;
    // An empty text inflates without error, so it is the missing entries that fail it, not the
    // gzip step.
    EXPECT_NE(failures[1].text.find("no valid entry (0 bytes)"), std::string::npos) << failures[1].text;
    EXPECT_NE(failures[2].text.find("no valid entry"), std::string::npos) << failures[2].text;
    EXPECT_NE(failures[3].text.find("inflates to more than 67108864 bytes"), std::string::npos) << failures[3].text;
    // The error page's 5000 bad lines are named up to a few, then counted.
    EXPECT_LE(CountLogged("Invalid file info: <p>"), 20);
    // 20 lines named and 4980 counted make up the 5000. The first answer's page begins with
    // "<html>", so it does not add to the "<p>" count.
    EXPECT_EQ(CountLogged("Invalid file info: 4980 more lines skipped"), 1);
    EXPECT_EQ(list->RemoteVersionListContent, List(target));
    EXPECT_EQ(Names(list->NeedDownloadFiles), (std::vector<std::string>{"new.ab"}));
}

TEST_F(FileVersionListFetch, AListThatNamesFewerFilesThanThePackageIsTaken) {
    // Replaces the fixture's package with one that has a file the target no longer names.
    Package("1.0.0", {{"same.ab", "packaged"}, {"dropped.ab", "gone"}});
    Publish("1.1.0", {{"same.ab", "packaged"}});
    auto list = std::make_shared<FileVersionList>("", false);
    ASSERT_TRUE(RunToEnd(list->Prepare()));
    EXPECT_EQ(Requests("/1.1.0/Bundles/Android/version_list"), 1);
    EXPECT_EQ(list->Remote.size(), 1u);
    // The comparison walks the target's entries, so dropped.ab asks for nothing, and same.ab
    // matches the package.
    EXPECT_TRUE(list->NeedDownloadFiles.empty());
}

}  // namespace
}  // namespace rook
