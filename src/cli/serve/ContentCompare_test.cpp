// A packed version folder served by nginx, as production content hosts serve it, and by
// `rook serve --content`: both hand out the same bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/PackOutput.h"
#include "testing/NginxTestServer.h"
#include "testing/ServeProcess.h"
#include "util/Util/Util.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives "".
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Packs the example once, lets both servers serve that one folder at the same time, and compares
// their answers with each other and with the file on disk.
TEST(ContentCompare, NginxAndRookServeHandOutTheSamePackedVersion) {
    if (testing::NginxTestServer::Binary().empty()) GTEST_SKIP() << "nginx is not installed (apt-get install nginx-light)";
    const fs::path www = fs::temp_directory_path() / ("rook-compare-" + std::to_string(::getpid()));
    fs::remove_all(www);
    const auto project = pack::ContentProject::Read(fs::path(ROOK_SOURCE_DIR) / "examples" / "game");
    // The folder is written before either server starts, since the content host refuses a root
    // that does not exist.
    pack::PackOutput::WriteFolder(pack::ContentPacker(project, "Android", "1.0.1").Run(), www / "1.0.1");

    testing::NginxTestServer nginx(www);
    ASSERT_TRUE(nginx.started()) << nginx.ErrorLog();
    testing::ServeProcess rook({"--content", www.string()});
    // The address is taken from the line the process prints, which also shows that it has come up.
    const std::string rookUrl = rook.WaitForLine("rook serve: content ");
    ASSERT_FALSE(rookUrl.empty()) << rook.output();

    httplib::Client fromNginx(nginx.Url(""));
    httplib::Client fromRook(rookUrl);
    const std::string list = "/1.0.1/Bundles/Android/version_list";
    const std::string bundle = "/1.0.1/Bundles/Android/confs";
    for (const std::string& path : {list, bundle, std::string("/1.0.1/Lua/clientNet.zip")}) {
        SCOPED_TRACE(path);
        auto a = fromNginx.Get(path.c_str());
        auto b = fromRook.Get(path.c_str());
        // Fatal, because both results are dereferenced below.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->status, 200);
        EXPECT_EQ(b->status, 200);
        EXPECT_EQ(a->get_header_value("Content-Length"), b->get_header_value("Content-Length"));
        EXPECT_EQ(a->body, b->body);
        // The leading slash is cut off because a path joined with an absolute one drops its left
        // side: www / "/1.0.1/x" would be just "/1.0.1/x".
        EXPECT_EQ(b->body, ReadFile(www / path.substr(1)));
    }
    // The list names the bundle with its digest and size.
    const std::string bundleBytes = ReadFile(www / bundle.substr(1));
    // A line of the unzipped list has the form path=MD5=size, and here both values are computed
    // from the file on disk.
    EXPECT_THAT(Util::Unzip(fromRook.Get(list.c_str())->body),
                HasSubstr("Bundles/Android/confs=" + Util::MD5ForBytes(bundleBytes) + "=" +
                          std::to_string(bundleBytes.size()) + "\n"));
    EXPECT_EQ(fromNginx.Get("/1.0.1/missing")->status, 404);
    EXPECT_EQ(fromRook.Get("/1.0.1/missing")->status, 404);

    // Stopping must end with 0, and the output is shown if it does not.
    EXPECT_EQ(rook.Stop(), 0) << rook.output();
    fs::remove_all(www);
}

}  // namespace
}  // namespace rook::serve
