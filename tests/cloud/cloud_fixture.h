// Shared pieces of the cloud client tests: a temporary folder, pumping the engine's web
// requests until a handler has run, and a real backend on loopback (SQLite in the temporary
// folder, cheap password hashing, short-lived ID tokens when asked) with three players:
// ana and bob are friends, eve is a stranger to both.
#pragma once

#include "engine/file_system.h"
#include "engine/web_request.h"
#include "server/accounts.h"
#include "server/backend_server.h"
#include "server/remote_config_doc.h"
#include "server/server_log.h"
#include "services/cloud/cloud_status.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pj::test {

struct TempDir {
    std::string path;
    TempDir() {
        static int n = 0;
        path = (std::filesystem::temp_directory_path() / ("pj_cloud_" + std::to_string(::getpid()) + "_" + std::to_string(++n)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Pumps until `done()` holds; false after `seconds` of wall time.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequest::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps until every request has finished and its handler has run.
inline void PumpIdle(double seconds = 10) {
    PumpUntil([] { return WebRequest::ActiveCount() == 0; }, seconds);
    WebRequest::Pump();
}

struct TestBackend {
    TempDir dir;
    std::unique_ptr<server::BackendServer> server;
    std::string anaId, bobId, eveId; // social ids

    static std::string PasswordOf(const std::string& account) { return account + "-test-password"; }

    explicit TestBackend(std::function<void(server::ServerOptions&)> tweak = {}) {
        server::ServerOptions o;
        o.dataDir = dir.path + "/data";
        o.port = 0;
        o.threads = 8;
        o.passwordIterations = 1000;
        o.configPollMs = 0;
        o.readTimeoutSec = 2;
        o.keepAliveSec = 1; // Stop waits for kept-alive connections to close
        if (tweak) tweak(o);
        ServerLines().clear();
        // The server's lines are kept, not printed: the log test reads them too.
        server::ServerLog::SetSink([](server::LogLevel, std::string_view line) { ServerLines().emplace_back(line); });
        server = std::make_unique<server::BackendServer>(o);
        server->Start();
        anaId = Add("ana", "Ana");
        bobId = Add("bob", "Bob");
        eveId = Add("eve", "Eve");
        std::string error;
        EXPECT_TRUE(server::MakeFriends(server->store(), "ana", "bob", error)) << error;
    }
    ~TestBackend() {
        if (server) server->Stop();
        server::ServerLog::SetSink(nullptr);
    }
    // Written under the server log's lock; read them once the requests are done.
    static std::vector<std::string>& ServerLines() {
        static std::vector<std::string> lines;
        return lines;
    }
    std::string Add(const std::string& account, const std::string& name) {
        auto r = server::CreateAccount(server->store(), {account, name, PasswordOf(account), ""}, 1000);
        EXPECT_EQ(r.status, 0) << r.error;
        return r.socialId;
    }
    CloudSettings Settings() const {
        CloudSettings s;
        s.baseUrl = server->BaseUrl();
        s.graphBase = s.baseUrl + "/graph/";
        s.requestSeconds = 10;
        return s;
    }
    // Replaces the tuning document and makes the server read it now.
    void WriteConfig(const std::string& json) {
        ASSERT_TRUE(FileSystem::WriteAllText(dir.path + "/data/remote_config.json", json));
        ASSERT_TRUE(server->config().ReloadIfChanged());
    }
};

} // namespace pj::test
