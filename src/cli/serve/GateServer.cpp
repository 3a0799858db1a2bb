/*
 * Connects the two POST routes to the policy and the reports file. Each handler first has
 * GateRequest check the body; a bad one goes to a shared reject path, a good one is handled,
 * counted, logged and answered. The routes are registered in the constructor, before Start can be
 * called, and they capture `this`, so the server must stay where it was built.
 */
#include "cli/serve/GateServer.h"

#include <httplib.h>

#include "cli/serve/GateRequest.h"
#include "util/Excerpt.h"

namespace rook::serve {

// `log` is kept by reference and must outlive the server. `counts_` is handed to `http_`, so it
// has to stay declared before it.
GateServer::GateServer(const std::filesystem::path& policy, const std::filesystem::path& reports,
                       std::map<std::string, std::string> variables, ServeLog& log, const HttpLimits& limits)
    : log_(log),
      policy_(policy, std::move(variables), [&log](const std::string& problem) { log.Line("gate: " + problem); }),
      http_("gate", limits, log, counts_) {
    // An empty path leaves `reports_` null, which the report handler tests.
    if (!reports.empty()) reports_ = std::make_unique<ReportFile>(reports);
    Route();
}

int GateServer::Start(const std::string& host, int port) { return http_.Start(host, port); }

void GateServer::Route() {
    // The handlers capture this by copy, because the local is gone once Route returns.
    auto reject = [this](const std::string& what, const BadRequest& e, httplib::Response& res) {
        counts_.Add("rejected");
        // The log gets an excerpt, while the client gets the whole reason.
        log_.Line("gate: " + what + " rejected: " + Excerpt(e.what()));
        res.status = 400;
        res.set_content(std::string(e.what()) + "\n", "text/plain");
    };
    http_.server().Post("/auth/checkupdate", [this, reject](const httplib::Request& req, httplib::Response& res) {
        nlohmann::ordered_json body;
        try {
            body = GateRequest::Parse(req.body, GateRequest::kCheckUpdateMembers);
        } catch (const BadRequest& e) {
            return reject("checkupdate", e, res);
        }
        const auto decision = policy_.Answer(body);
        counts_.Add("checkupdate");
        log_.Line("gate: checkupdate device " + Excerpt(body["device_id"].get<std::string>()) + ", version " +
                  Excerpt(body["version"].get<std::string>()) + ", package " +
                  Excerpt(body["pkg_version"].get<std::string>()) + " -> " + decision.rule + " " +
                  Excerpt(decision.answer.dump()));
        res.set_content(decision.answer.dump(), "application/json");
    });
    http_.server().Post("/auth/reportevent", [this, reject](const httplib::Request& req, httplib::Response& res) {
        nlohmann::ordered_json body;
        try {
            body = GateRequest::Parse(req.body, GateRequest::kReportEventMembers);
        } catch (const BadRequest& e) {
            return reject("reportevent", e, res);
        }
        // dump() writes no line breaks and escapes those inside strings, so a report stays on one
        // line. Appending comes before counting, so an exception here leaves the report uncounted.
        if (reports_) reports_->Append(body.dump());
        counts_.Add("reportevent");
        log_.Line("gate: reportevent " + Excerpt(body["event"].get<std::string>()) + " key \"" +
                  Excerpt(body["key"].get<std::string>()) + "\" value \"" + Excerpt(body["value"].get<std::string>()) +
                  "\"");
        res.set_content("{}", "application/json");
    });
}

}  // namespace rook::serve
