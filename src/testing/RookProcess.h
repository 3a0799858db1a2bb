#pragma once
// For the tests that run the built `rook` command as a user would: its exit code and
// everything it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace rook::cli::testing {

struct RookResult {
    int code;
    std::string output;
};

inline RookResult Rook(const std::string& args) {
    std::string cmd = std::string(ROOK_BINARY_DIR) + "/rook " + args + " 2>&1";
    RookResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace rook::cli::testing
