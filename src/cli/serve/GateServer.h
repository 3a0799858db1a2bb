#pragma once
// The development gate: POST "/auth/checkupdate" answered from the policy file, POST
// "/auth/reportevent" appended to the reports file. A body that is not exactly what the client
// sends gets 400 with the reason as text; any other path 404. Requests are held to HttpLimits
// (a body over 64 KiB: 413).

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "cli/serve/HttpService.h"
#include "cli/serve/PolicyFile.h"
#include "cli/serve/ReportFile.h"
#include "cli/serve/ServeLog.h"

namespace rook::serve {

class GateServer {
public:
    // Reads the policy (PolicyError when it is malformed) and opens the reports file when
    // `reports` is not empty; without one, reports are checked and answered only.
    GateServer(const std::filesystem::path& policy, const std::filesystem::path& reports,
               std::map<std::string, std::string> variables, ServeLog& log, const HttpLimits& limits = HttpLimits());

    int Start(const std::string& host, int port);
    void Stop() { http_.Stop(); }

    // "checkupdate", "reportevent", "rejected" (a bad body) and "refused" (past a limit)
    // requests so far.
    const Counts& counts() const { return counts_; }

private:
    void Route();

    ServeLog& log_;
    PolicyFile policy_;
    std::unique_ptr<ReportFile> reports_;
    Counts counts_;
    HttpService http_;
};

}  // namespace rook::serve
