#pragma once
// Shared by the update tests: real in-app and document roots (ContentTest), a content host on
// loopback that serves versions as "/<version>/<name>" with scripted answers per path, the
// virtual clock, and the console lines with the frame and clock reading they were logged at.

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Main.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/time/Engine.h"
#include "platform/engine/time/Time.h"
#include "testing/WebRequestTestServer.h"
#include "testing/ContentTest.h"
#include "resources/KResourceModule.h"
#include "update/FileVersion.h"
#include "update/GameVersion.h"
#include "util/Util/Util.h"

namespace rook::testing {

struct Stamped {
    int frame;
    double clock;
    engine::LogType type;
    std::string text;
};

class UpdateTest : public ContentTest {
public:
    using Response = engine::TestHttpResponse;
    using Files = std::vector<std::pair<std::string, std::string>>;  // name, content

protected:
    void SetUp() override {
        ContentTest::SetUp();
        engine::Engine::SetClockMode(engine::ClockMode::Virtual);
        engine::Console::SetWriter([this](engine::LogType type, std::string_view text) {
            std::lock_guard<std::mutex> g(logLock_);
            lines.emplace_back(type, std::string(text));
            stamped.push_back({engine::Time::frameCount(), engine::Time::realtimeSinceStartupAsDouble(), type,
                               std::string(text)});
        });
        server.Fallback([this](const engine::TestHttpRequest& request, Response& response) {
            std::lock_guard<std::mutex> g(routeLock_);
            ++requests_[request.path];
            auto it = routes_.find(request.path);
            if (it == routes_.end()) {
                response.status = 404;
                return;
            }
            std::deque<Response>& answers = it->second;
            response = answers.front();
            if (answers.size() > 1) answers.pop_front();
        });
        server.Start();
    }

    void TearDown() override {
        engine::Engine::Shutdown();
        server.Stop();
        engine::Console::SetWriter({});
        ContentTest::TearDown();
    }

    std::string Host() const { return server.Url(""); }

    // The package: its version, content files and version list; a Develop stage whose
    // content host is the loopback server; the Android build over a bare content folder.
    void Package(const std::string& version, const Files& files) {
        InApp("version.txt", version);
        InApp("configServer.json", R"({"Develop": {"Gate": "http://127.0.0.1:1", "Hotupdate": ")" + Host() + R"("}})");
        for (const auto& [name, content] : files) InApp(name, content);
        InApp("Bundles/Android/version_list", Util::Zip(List(files)));
        UseRoot(RootKind::AndroidBare);
        KResourceModule::Instance(false);
    }

    // A version on the content host: its files and its gzip version list.
    void Publish(const std::string& version, const Files& files) {
        for (const auto& [name, content] : files) Answer("/" + version + "/" + name, {Ok(content)});
        Answer("/" + version + "/Bundles/Android/version_list", {Ok(Util::Zip(List(files)))});
    }

    // The answers for one path, in order; the last one repeats.
    void Answer(const std::string& path, std::vector<Response> answers) {
        std::lock_guard<std::mutex> g(routeLock_);
        routes_[path] = std::deque<Response>(answers.begin(), answers.end());
    }
    static Response Ok(std::string body) {
        Response r;
        r.body = std::move(body);
        return r;
    }
    static Response Status(int status) {
        Response r;
        r.status = status;
        r.body = "error page";
        return r;
    }

    int Requests(const std::string& path) const {
        std::lock_guard<std::mutex> g(routeLock_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }

    static std::string List(const Files& files) {
        std::string text;
        for (const auto& [name, content] : files)
            text += name + "=" + Util::MD5ForBytes(content) + "=" + std::to_string(content.size()) + "\n";
        return text;
    }
    FileVersion Entry(const std::string& version, const std::string& name, const std::string& content) const {
        return FileVersion{name, Host() + "/" + version + "/" + name, Util::MD5ForBytes(content),
                           static_cast<int64_t>(content.size()), 0};
    }

    // Starts a routine on the launcher's host and runs frames until it has ended.
    engine::Coroutine Begin(engine::Routine routine) { return Main::RoutineHost().StartCoroutine(std::move(routine)); }
    static bool RunUntil(const std::function<bool()>& done) {
        return engine::WebRequestTestServer::RunFramesUntil(done);
    }
    bool RunToEnd(engine::Routine routine) {
        const engine::Coroutine c = Begin(std::move(routine));
        return RunUntil([c] { return !c.running(); });
    }

    std::string DocText(const std::string& rel) const { return Read(doc / rel); }
    bool DocHas(const std::string& rel) const { return fs::exists(doc / rel); }
    std::string DocList() const { return Util::Unzip(Read(doc / "Bundles/Android/version_list")); }

    int CountLogged(std::string_view fragment) const {
        std::lock_guard<std::mutex> g(logLock_);
        int n = 0;
        for (const auto& s : stamped) n += s.text.find(fragment) != std::string::npos;
        return n;
    }
    // The lines containing `fragment`, in order.
    std::vector<Stamped> Find(std::string_view fragment) const {
        std::lock_guard<std::mutex> g(logLock_);
        std::vector<Stamped> out;
        for (const auto& s : stamped)
            if (s.text.find(fragment) != std::string::npos) out.push_back(s);
        return out;
    }
    // Files left in the document root by unfinished writes.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(doc)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".rook-download") || name.ends_with(".tmp")) out.push_back(entry.path().string());
        }
        return out;
    }

    engine::WebRequestTestServer server;
    std::vector<Stamped> stamped;

private:
    mutable std::mutex logLock_;
    mutable std::mutex routeLock_;
    std::map<std::string, std::deque<Response>> routes_;
    std::map<std::string, int> requests_;
};

}  // namespace rook::testing
