#pragma once
// For tests: nginx serving a folder on loopback, as production content hosts do. It runs in
// the foreground (daemon off) from a configuration written into a temporary prefix that also
// holds its pid file, logs and temporary folders, on a free port, and needs no root. Tests skip
// themselves when nginx is not installed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace rook::serve::testing {

class NginxTestServer {
public:
    // The nginx binary, or "" when there is none.
    static std::string Binary() {
        for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
            if (::access(candidate, X_OK) == 0) return candidate;
        return "";
    }

    // Starts nginx on `root`; started() tells whether it listens.
    explicit NginxTestServer(const std::filesystem::path& root) {
        namespace fs = std::filesystem;
        prefix_ = fs::temp_directory_path() / ("rook-nginx-" + std::to_string(::getpid()));
        fs::remove_all(prefix_);
        fs::create_directories(prefix_ / "temp");
        // A port that was free a moment ago can be taken by then: try a few.
        for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
            port_ = FreePort();
            WriteConfig(fs::absolute(root));
            pid_ = ::fork();
            if (pid_ == 0) {
                const std::string binary = Binary();
                const std::string p = prefix_.string() + "/";
                const std::string conf = (prefix_ / "nginx.conf").string();
                const std::string err = (prefix_ / "error.log").string();
                ::execl(binary.c_str(), binary.c_str(), "-p", p.c_str(), "-c", conf.c_str(), "-e", err.c_str(), nullptr);
                ::_exit(127);
            }
            started_ = WaitUntilListening();
            if (!started_) Reap(SIGKILL);
        }
    }
    NginxTestServer(const NginxTestServer&) = delete;
    NginxTestServer& operator=(const NginxTestServer&) = delete;
    ~NginxTestServer() {
        Reap(SIGQUIT);
        std::filesystem::remove_all(prefix_);
    }

    bool started() const { return started_; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // What nginx wrote to its error log (why it did not start).
    std::string ErrorLog() const {
        std::ifstream in(prefix_ / "error.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    void WriteConfig(const std::filesystem::path& root) const {
        const std::string p = prefix_.string();
        std::ofstream conf(prefix_ / "nginx.conf");
        // Run by root, nginx would hand its workers to "nobody"; keep them with the caller.
        if (::geteuid() == 0) conf << "user root;\n";
        conf << "daemon off;\nworker_processes 1;\npid " << p << "/nginx.pid;\nerror_log " << p << "/error.log;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n  access_log " << p << "/access.log;\n"
             << "  client_body_temp_path " << p << "/temp/body;\n  proxy_temp_path " << p << "/temp/proxy;\n"
             << "  fastcgi_temp_path " << p << "/temp/fastcgi;\n  uwsgi_temp_path " << p << "/temp/uwsgi;\n"
             << "  scgi_temp_path " << p << "/temp/scgi;\n"
             << "  default_type application/octet-stream;\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string() << ";\n  }\n}\n";
    }

    // Polls the port until nginx accepts, or it has exited, or a generous bound passes.
    bool WaitUntilListening() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port_));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void Reap(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    std::filesystem::path prefix_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool started_ = false;
};

}  // namespace rook::serve::testing
