/*
 * Checks the content host at two levels: RelativePath alone against a table of paths, and a
 * running host on a loopback port through raw sockets. The fixture builds a small web root with a
 * secret file beside it and a link to that file within it, so that a path leading out would show
 * in the answer. The log goes to a file that the last fixture test reads back.
 */
#include "cli/serve/ContentHost.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/RawClient.h"

namespace rook::serve {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(ContentHostPath, OnlyPathsThatStayBelowTheFolderPass) {
    struct Case {
        std::string path;
        const char* relative;  // null: refused
    };
    // Names that merely contain dots pass, but a ".." segment is refused even in "/a/..", which
    // would not leave the folder. The NUL case needs its explicit length 4, or the string would
    // end after "/a".
    const Case cases[] = {
        {"/1.0.1/Bundles/Android/version_list", "1.0.1/Bundles/Android/version_list"},
        {"/a..b/..c/d..", "a..b/..c/d.."},
        {"/a/./b", "a/./b"},
        {"/..", nullptr},
        {"/a/../../etc/passwd", nullptr},
        {"/a/..", nullptr},
        {"//etc/passwd", nullptr},
        {"/", ""},
        {"", nullptr},
        {"a/b", nullptr},
        {std::string("/a\0b", 4), nullptr},
        {"/a\\..\\b", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto rel = ContentHost::RelativePath(c.path);
        // A null pointer means refused, while "" is a valid result, the folder itself.
        if (c.relative) {
            ASSERT_TRUE(rel);
            EXPECT_EQ(*rel, c.relative);
        } else {
            EXPECT_FALSE(rel) << *rel;
        }
    }
}

struct RawResponse {
    int status = 0;
    std::string head;
    std::string body;
};

// A request sent byte for byte as given: HTTP clients tidy "..", which is what is tested here.
RawResponse RawGet(int port, const std::string& target, const std::string& method = "GET") {
    // Any failure before a complete head has arrived leaves the status at 0, which no expected
    // status matches.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    RawResponse r;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return r;
    }
    // "Connection: close" makes the server close the socket after its answer, and that is what
    // ends the recv loop below.
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
    ::close(fd);
    const size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos) return r;
    r.head = all.substr(0, end);
    r.body = all.substr(end + 4);
    // In "HTTP/1.1 200 OK" the first nine characters are the version and a space, so the status is
    // the three digits from index 9.
    if (r.head.size() > 12) r.status = std::stoi(r.head.substr(9, 3));
    return r;
}

class ContentHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-content-host-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        root = dir / "www";
        fs::create_directories(root / "1.0.1" / "Bundles");
        // The explicit length keeps the NUL and what follows it: 6 + 1 + 5 = 12 bytes.
        std::ofstream(root / "1.0.1" / "Bundles" / "b1", std::ios::binary) << std::string("bundle\0bytes", 12);
        std::ofstream(root / "1.0.1" / "empty");
        std::ofstream(dir / "secret.txt") << "secret-bytes";
        // The link's own path is harmless, so only resolving it on disk can show that it leads out
        // of the root.
        fs::create_symlink(dir / "secret.txt", root / "leak");
        logFile = std::fopen((dir / "log.txt").c_str(), "w");
        log = std::make_unique<ServeLog>(logFile);
        host = std::make_unique<ContentHost>(root, *log);
        // Port 0 lets the system choose a free port, and Start returns the one it got.
        port = host->Start("127.0.0.1", 0);
    }
    void TearDown() override {
        // The host is stopped before the log file is closed, because its requests write to that
        // log.
        host->Stop();
        std::fclose(logFile);
        fs::remove_all(dir);
    }
    fs::path dir, root;
    std::FILE* logFile = nullptr;
    std::unique_ptr<ServeLog> log;
    std::unique_ptr<ContentHost> host;
    int port = 0;
};

TEST_F(ContentHostTest, FilesComeWithTheirLength) {
    RawResponse r = RawGet(port, "/1.0.1/Bundles/b1");
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.head, HasSubstr("Content-Length: 12"));
    EXPECT_EQ(r.body, std::string("bundle\0bytes", 12));
    r = RawGet(port, "/1.0.1/empty");
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.head, HasSubstr("Content-Length: 0"));
    // HEAD must announce the same length as GET but send no body.
    r = RawGet(port, "/1.0.1/Bundles/b1", "HEAD");
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.head, HasSubstr("Content-Length: 12"));
    EXPECT_EQ(r.body, "");
}

TEST_F(ContentHostTest, MissingFilesFoldersAndEscapesAreRefused) {
    struct Case {
        const char* target;
        int status;
    };
    // The %2e%2e and %00 rows show that the check works on the decoded path. "/" passes
    // RelativePath as "" and is 404 only because a folder is not a regular file.
    const Case cases[] = {
        {"/1.0.1/Bundles/b2", 404},
        {"/1.0.1/Bundles", 404},
        {"/", 404},
        {"/1.0.1/../../secret.txt", 400},
        {"/1.0.1/%2e%2e/%2e%2e/secret.txt", 400},
        {"/1.0.1/Bundles/b1%00.txt", 400},
        {"//etc/passwd", 400},
        {"/leak", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RawResponse r = RawGet(port, c.target);
        EXPECT_EQ(r.status, c.status);
        // Checked besides the status, so a refusal that still carried the file's content would
        // fail.
        EXPECT_THAT(r.body, ::testing::Not(HasSubstr("secret-bytes")));
    }
}

TEST_F(ContentHostTest, ABodyPast1KiBIsRefusedAndALongPathIsCutInTheLog) {
    testing::RawClient client(port);
    // Only the head is sent: the announced 2048 bytes are above the limit of 1024, so the answer
    // must come without waiting for the body.
    ASSERT_TRUE(client.Send("POST /1.0.1/empty HTTP/1.1\r\nHost: x\r\nContent-Length: 2048\r\n\r\n"));
    EXPECT_EQ(testing::RawClient::Status(client.ReadAnswer()), 413);
    EXPECT_EQ(host->counts().Get("refused"), 1);

    // The slash and 7000 letters make the 7001 bytes that the log line must name.
    EXPECT_EQ(RawGet(port, "/" + std::string(7000, 'p')).status, 404);
    // The log is still open and buffered, so it is flushed before the file is read through a
    // second stream.
    std::fflush(logFile);
    std::ifstream in(dir / "log.txt");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_THAT(log.str(), HasSubstr("content: 413 POST /1.0.1/empty from "));
    EXPECT_THAT(log.str(), HasSubstr("content: 404 /pppp"));
    EXPECT_THAT(log.str(), HasSubstr(" (7001 bytes)"));
    // The path alone has 7001 bytes, so a log below 2000 proves that it was cut.
    EXPECT_LT(log.str().size(), 2000u);
}

TEST(ContentHostFolder, AMissingFolderIsAnError) {
    ServeLog log;
    // The constructor itself must throw, before any port is opened.
    EXPECT_THROW(ContentHost(fs::temp_directory_path() / "rook-no-such-folder", log), std::runtime_error);
}

}  // namespace
}  // namespace rook::serve
