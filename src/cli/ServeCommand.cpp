// rook serve: the development servers on loopback (docs/serve.md).

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "resources/VersionText.h"

#include "cli/Commands.h"
#include "cli/ContentPublisher.h"
#include "cli/serve/ProjectWatch.h"
#include "cli/serve/ContentHost.h"
#include "cli/serve/DemoSchema.h"
#include "cli/serve/GameSchema.h"
#include "cli/serve/GameServer.h"
#include "cli/serve/GateServer.h"
#include "cli/serve/HttpService.h"
#include "cli/serve/ServeLog.h"

namespace rook::cli {
namespace {

struct ServeSettings {
    std::string host = "127.0.0.1";
    int gatePort = -1;
    std::string policy;
    std::string reports;
    std::string content;
    int contentPort = 0;
    int gamePort = -1;
    std::string schema;
    std::string watch;  // a content project to publish on change
    double watchInterval = 0.5;
    // Limits (docs/serve.md): sizes in bytes, times in seconds.
    size_t gateMaxBody = serve::HttpLimits().maxBodyBytes;
    size_t httpMaxConnections = serve::HttpLimits().maxConnections;
    double httpReadTimeout = serve::HttpLimits().readTimeout.count() / 1000.0;
    double httpIdleTimeout = serve::HttpLimits().idleTimeout.count() / 1000.0;
    size_t gameMaxConnections = serve::GameLimits().maxConnections;
    double gameIdleTimeout = serve::GameLimits().idleTimeout.count() / 1000.0;
};

std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

serve::HttpLimits HttpLimitsOf(const ServeSettings& s, serve::HttpLimits limits) {
    limits.maxConnections = s.httpMaxConnections;
    limits.readTimeout = Millis(s.httpReadTimeout);
    limits.idleTimeout = Millis(s.httpIdleTimeout);
    return limits;
}

std::string ReadSchema(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the schema " + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blocks the stop signals in this thread and every thread it starts afterwards, so that
// only the sigwait below takes them.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    int Wait() {
        int sig = 0;
        sigwait(&set_, &sig);
        return sig;
    }

private:
    sigset_t set_;
    sigset_t old_;
};

// Every connection the limits allow is a descriptor; a soft limit of 1024 (a common default)
// would refuse clients long before the connection limits do, so it is raised as far as the
// hard limit allows, and a shortfall is said once.
void RaiseFileLimit(const ServeSettings& s, serve::ServeLog& log) {
    rlim_t needed = 64;
    if (s.gatePort >= 0) needed += s.httpMaxConnections;
    if (!s.content.empty()) needed += s.httpMaxConnections;
    if (s.gamePort >= 0) needed += s.gameMaxConnections;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= needed) return;
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min<rlim_t>(needed, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    if (limit.rlim_cur < needed) {
        log.Line("rook serve: the open-file limit (" + std::to_string(limit.rlim_cur) +
                 ") is below what the connection limits need (" + std::to_string(needed) +
                 "); connections past it wait to be accepted");
    }
}

int Serve(const ServeSettings& s) {
    if (s.gatePort < 0 && s.content.empty() && s.gamePort < 0)
        throw std::invalid_argument("rook serve needs --gate, --content or --game");
    StopSignals signals;
    serve::ServeLog log;
    RaiseFileLimit(s, log);
    std::vector<std::string> ready;

    std::unique_ptr<serve::GameServer> game;
    // Without a game server "${game}" is empty, which the client takes as no server hint, so
    // one policy serves runs with and without a game server.
    std::map<std::string, std::string> variables = {{"game", ""}};
    if (s.gamePort >= 0) {
        auto schema = s.schema.empty() ? std::make_shared<serve::GameSchema>(serve::DemoSchemaBytes(), "the demo schema")
                                       : std::make_shared<serve::GameSchema>(ReadSchema(s.schema), s.schema);
        game = std::make_unique<serve::GameServer>(
            schema, log, serve::GameLimits{s.gameMaxConnections, Millis(s.gameIdleTimeout)});
        const int port = game->Start(s.host, s.gamePort);
        const bool v6 = s.host.find(':') != std::string::npos;
        variables["game"] = (v6 ? "[" + s.host + "]" : s.host) + ":" + std::to_string(port);
        ready.push_back("rook serve: game tcp://" + variables["game"]);
    }
    std::unique_ptr<serve::GateServer> gate;
    if (s.gatePort >= 0) {
        serve::HttpLimits limits = HttpLimitsOf(s, serve::HttpLimits());
        limits.maxBodyBytes = s.gateMaxBody;
        gate = std::make_unique<serve::GateServer>(s.policy, s.reports, variables, log, limits);
        ready.push_back("rook serve: gate " + serve::HttpService::Url(s.host, gate->Start(s.host, s.gatePort)));
    }
    std::unique_ptr<serve::ContentHost> content;
    if (!s.content.empty()) {
        content = std::make_unique<serve::ContentHost>(s.content, log,
                                                       HttpLimitsOf(s, serve::ContentHost::DefaultLimits()));
        ready.push_back("rook serve: content " + serve::HttpService::Url(s.host, content->Start(s.host, s.contentPort)));
    }
    std::unique_ptr<serve::ProjectWatch> watch;
    if (!s.watch.empty()) {
        const PublishRequest base{s.watch, s.content, "", s.policy, serve::PublishedPolicy::Kind::Hot, "Android"};
        watch = std::make_unique<serve::ProjectWatch>(
            s.watch,
            [base, &log](const std::string& version) {
                PublishRequest r = base;
                r.version = version;
                for (const auto& w : ContentPublisher::Publish(r).warnings) log.Line("watch: warning: " + w);
            },
            [s] {
                std::ifstream in(std::filesystem::path(s.watch) / "version.txt", std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                return ContentPublisher::NextVersion(s.content, std::string(VersionText::Trim(text.str())));
            },
            log, Millis(s.watchInterval));
        watch->Start();
        ready.push_back("rook serve: watching " + s.watch);
    }
    for (const auto& line : ready) log.Line(line);
    log.Line("rook serve: ready; SIGINT or SIGTERM stops");

    const int sig = signals.Wait();
    log.Line(std::string("rook serve: stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    if (watch) {
        watch->Stop();
        log.Line("watch: versions published " + std::to_string(watch->published()));
    }
    if (gate) {
        gate->Stop();
        log.Line("gate: requests " + gate->counts().Summary());
    }
    if (content) {
        content->Stop();
        log.Line("content: requests " + content->counts().Summary());
    }
    if (game) {
        game->Stop();
        log.Line("game: connections " + std::to_string(game->connections()) +
                 (game->refused() ? ", refused " + std::to_string(game->refused()) : "") + ", received " +
                 game->received().Summary() + ", sent " + game->sent().Summary());
    }
    return 0;
}

}  // namespace

void AddServeCommand(CLI::App& app, Commands& commands) {
    auto s = std::make_shared<ServeSettings>();
    auto* serve = app.add_subcommand("serve", "Run development servers: a gate, a content host, the demo game server");
    serve->footer(
        "Each server prints a line with its URL once it listens, then \"rook serve: ready\".\n"
        "Port 0 picks a free port. SIGINT or SIGTERM stops them all; rook serve then prints\n"
        "what each served and exits 0. A port in use is an error (exit 1).\n"
        "With --watch PROJECT, each settled change of the project's files publishes its next\n"
        "version (the fix part after the highest version folder) as `rook publish` does.\n"
        "Policy and reports formats, and the limits: docs/serve.md.");
    serve->add_option("--host", s->host, "Address to listen on")->default_val("127.0.0.1");
    auto* gate = serve->add_option("--gate", s->gatePort, "Gate port: POST /auth/checkupdate and /auth/reportevent")
                     ->check(CLI::Range(0, 65535));
    auto* policy = serve->add_option("--policy", s->policy, "The gate's policy file (JSON)")->check(CLI::ExistingFile);
    auto* reports = serve->add_option("--reports", s->reports, "Append the gate's event reports to this file, one JSON line each");
    gate->needs(policy);
    policy->needs(gate);
    reports->needs(gate);
    auto* content = serve->add_option("--content", s->content, "Serve the files below this folder over HTTP GET")
                        ->check(CLI::ExistingDirectory);
    serve->add_option("--content-port", s->contentPort, "Content host port")
        ->check(CLI::Range(0, 65535))
        ->default_val(0)
        ->needs(content);
    auto* game = serve->add_option("--game", s->gamePort, "Demo game server port (the game-server framing over TCP)")
                     ->check(CLI::Range(0, 65535));
    serve->add_option("--schema", s->schema, "The game server's schema: a serialized FileDescriptorSet (default: the demo's)")
        ->check(CLI::ExistingFile)
        ->needs(game);
    auto* watch = serve->add_option("--watch", s->watch,
                                    "Publish the next version of this content project into --content and the "
                                    "gate's policy whenever its files change")
                      ->check(CLI::ExistingDirectory);
    watch->needs(gate);
    watch->needs(content);
    serve->add_option("--watch-interval", s->watchInterval, "Seconds between looks at the watched project")
        ->check(CLI::Range(0.05, 3600.0))
        ->capture_default_str()
        ->needs(watch);
    const std::string limits = "Limits";
    serve->add_option("--gate-max-body", s->gateMaxBody, "Largest gate request body in bytes; larger ones get 413")
        ->check(CLI::Range(size_t{1}, size_t{1} << 30))
        ->capture_default_str()
        ->group(limits);
    serve->add_option("--http-max-connections", s->httpMaxConnections,
                      "Connections each HTTP server keeps open at once; past it, the one that waited longest for its "
                      "request is closed")
        ->check(CLI::Range(size_t{1}, size_t{100000}))
        ->capture_default_str()
        ->group(limits);
    serve->add_option("--http-read-timeout", s->httpReadTimeout,
                      "Seconds an HTTP request may take to arrive whole from its first byte; then 408")
        ->check(CLI::Range(0.001, 1e6))
        ->capture_default_str()
        ->group(limits);
    serve->add_option("--http-idle-timeout", s->httpIdleTimeout,
                      "Seconds an HTTP connection may wait for its next request before it is closed")
        ->check(CLI::Range(0.001, 1e6))
        ->capture_default_str()
        ->group(limits);
    serve->add_option("--game-max-connections", s->gameMaxConnections,
                      "Game connections open at once; a new one past it is closed at once")
        ->check(CLI::Range(size_t{1}, size_t{100000}))
        ->capture_default_str()
        ->group(limits);
    serve->add_option("--game-idle-timeout", s->gameIdleTimeout,
                      "Seconds a game connection may receive nothing before it is closed")
        ->check(CLI::Range(0.001, 1e6))
        ->capture_default_str()
        ->group(limits);
    serve->callback([&commands, s] { commands.chosen = [s] { return Serve(*s); }; });
}

}  // namespace rook::cli
