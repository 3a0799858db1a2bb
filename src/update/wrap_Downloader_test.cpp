#include <gtest/gtest.h>

#include <string>

#include "lua/bind/LuaEnv.h"
#include "testing/UpdateTest.h"

namespace rook {
namespace {

using testing::UpdateTest;

class LuaDownloader : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Package("1.0.0", {});
    }
};

TEST_F(LuaDownloader, ListsAndEntriesReadAsTables) {
    lua::LuaEnv env;
    env.DoString(R"(
        local list = FileVersionList.parse("http://cdn/1.1.0", "a=0123456789abcdef0123456789abcdef=10\n\nb=x")
        local a = list["a"]
        assert(a.Url == "http://cdn/1.1.0/a" and a.Size == 10 and a.Priority == 0 and list["b"] == nil)
        assert(FileVersionList.versionListPath() == "Bundles/Android/version_list")
        assert(FileVersionList.CheckPerFrame == 40 and PreReleaseDownloader.CheckPerFrame == 40)
        local f = FileVersion()
        f.Name = "x"  f.Priority = 2
        local l = FileVersionList("PreHotUpdate", true)
        assert(l.downloadDir == "PreHotUpdate" and l.CompareHotUpdatedFiles and #l.NeedDownloadFiles == 0)
        local d = PreReleaseDownloader(nil)
        assert(d.RemoteVersion:isZero() and d.Local == nil and not d.IsCurrentVersionFinished)
        assert(PreReleaseDownloader.VersionListPath == "PreReleaseUpdate/version_list")
    )");
}

TEST_F(LuaDownloader, AScriptRunsADownloaderWithItsCallbacks) {
    Answer("/1.1.0/b.ab", {Ok("bbbb")});
    Answer("/1.1.0/a.ab", {Ok("aa")});
    lua::LuaEnv env;
    env.DoString(R"(
        done, last = {}, nil
        local function entry(name, md5, size, priority)
            local f = FileVersion()
            f.Name, f.Url, f.MD5, f.Size, f.Priority = name, ")" + Host() + R"(/1.1.0/" .. name, md5, size, priority
            return f
        end
        d = Downloader(1, "dl")
        d:OnFileDowloaded(function(name) done[#done + 1] = name end)
        d.Progress = function(self) last = self.FinishedSize end
        d:AddTask(entry("b.ab", ")" + Util::MD5ForBytes("bbbb") + R"(", 4, 2))
        d:AddTask(entry("a.ab", ")" + Util::MD5ForBytes("aa") + R"(", 2, 1))
        assert(d.Files[1].Name == "a.ab" and d.TotalCount == 2 and d.TotalSize == 6)
        d:Start(false)
    )");
    ASSERT_TRUE(RunUntil([&] { return env.DoString("return #done")[0].As<int>() == 2; }));
    EXPECT_EQ(env.DoString("return done[1] .. ',' .. done[2]")[0].As<std::string>(), "a.ab,b.ab");
    EXPECT_EQ(DocText("dl/a.ab"), "aa");
    EXPECT_EQ(DocText("dl/b.ab"), "bbbb");
    EXPECT_EQ(env.DoString("return d.FinishedCount")[0].As<int>(), 2);
    EXPECT_TRUE(env.DoString("return DownloadTask.CheckFile('" + (doc / "dl/a.ab").string() + "', '" +
                             Util::MD5ForBytes("aa") + "')")[0]
                    .As<bool>());
}

}  // namespace
}  // namespace rook
