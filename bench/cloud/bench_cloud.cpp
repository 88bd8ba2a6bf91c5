// Cloud clients: what reading a friend list of 5,000 and a player record costs on the main
// thread (parse and tree building), and a record read and a four-path score write through
// WebRequest's pump to a real backend on loopback (SQLite in a temporary folder), as the frame
// loop would see them. Deliberately no network beyond loopback.
#include <benchmark/benchmark.h>

#include "engine/web_request.h"
#include "server/accounts.h"
#include "server/backend_server.h"
#include "server/server_log.h"
#include "services/cloud/auth_client.h"
#include "services/cloud/cloud_database.h"
#include "services/cloud/identity_client.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace {

// A friend page as the parser expects it, under "data". Ids are 15-digit numbers written as
// strings, so each entry keeps the same id length.
std::string FriendsJson(int n) {
    nlohmann::json list = {{"data", nlohmann::json::array()}};
    for (int i = 0; i < n; ++i)
        list["data"].push_back({{"id", std::to_string(100000000000000LL + i)}, {"name", "Friend " + std::to_string(i)}});
    return list.dump();
}

// The text is built once outside the loop. The vector and strings are new in each pass, so their
// allocations are part of the cost.
void BM_ParseFriends5000(benchmark::State& state) {
    const std::string text = FriendsJson(5000);
    for (auto _ : state) {
        nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
        std::vector<pj::SocialFriend> friends;
        std::string next, error;
        pj::ParseFriendPage(body, friends, next, error);
        benchmark::DoNotOptimize(friends.data());
    }
    // Turns the time into a throughput of JSON bytes, comparable across list sizes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseFriends5000)->Unit(benchmark::kMillisecond);

// The record holds 200 song scores and 4000 bytes of game data; building it is not timed.
void BM_ParseRecord(benchmark::State& state) {
    nlohmann::json score = nlohmann::json::object();
    for (int i = 0; i < 200; ++i) score["Song number " + std::to_string(i)] = 1000 + i;
    const std::string text = nlohmann::json{
        {"name", "Ana"},
        {"fbId", "123456789012345"},
        {"score", score},
        {"gameData", std::string(4000, 'x')},
        {"lastDate",
         "2026-01-02 03:04:05"}}.dump();
    for (auto _ : state) {
        pj::DataSnapshot s;
        std::string error;
        pj::ParseSnapshot("abc", text, s, error);
        // One lookup by path is timed with the parse, and keeps the result in use so that the work
        // can't be optimised away.
        benchmark::DoNotOptimize(s.Child("score/Song number 100"));
    }
}
BENCHMARK(BM_ParseRecord)->Unit(benchmark::kMicrosecond);

// A running backend with one signed-in player. The benchmarks build it before their timing loop,
// so start-up, account creation and sign-in are not measured.
struct Loopback {
    std::string dir = (std::filesystem::temp_directory_path() / ("pj_bench_cloud_" + std::to_string(::getpid()))).string();
    std::unique_ptr<pj::server::BackendServer> server;
    std::unique_ptr<pj::CloudDatabase> db;
    std::string auId;

    // The order matters: the server must be started before its address is read, and the account
    // must exist before a token is asked for. The password buys a social token, which sign-in
    // trades for the id token that db then carries.
    Loopback() {
        pj::server::ServerLog::SetSink([](pj::server::LogLevel, std::string_view) {});
        pj::server::ServerOptions o;
        o.dataDir = dir;
        // Port 0 lets the system pick a free port, so BaseUrl is asked for it after Start.
        o.port = 0;
        o.threads = 4;
        o.passwordIterations = 1000;
        o.configPollMs = 0;
        server = std::make_unique<pj::server::BackendServer>(o);
        server->Start();
        pj::server::CreateAccount(server->store(), {"ana", "Ana", "ana-bench-password", ""}, 1000);
        pj::CloudSettings s;
        s.baseUrl = server->BaseUrl();
        s.graphBase = s.baseUrl + "/graph/";
        pj::IdentityClient identity(s);
        std::string social;
        identity.GrantToken("ana", "ana-bench-password", [&](const auto& r) { social = r.accessToken; });
        // The callbacks write to locals of this constructor, so each step is pumped to its end
        // before the next one uses its result.
        Wait([&] { return !social.empty(); });
        pj::AuthClient auth(s);
        bool done = false;
        auth.SignIn(social, 0, [&](const auto& r) {
            auId = r.session.auId;
            db = std::make_unique<pj::CloudDatabase>(s);
            db->SetIdToken(r.session.idToken);
            done = true;
        });
        Wait([&] { return done; });
    }
    // The client goes first, while its server still runs. The folder goes last, once the stopped
    // server no longer uses the database in it.
    ~Loopback() {
        db.reset();
        server->Stop();
        pj::server::ServerLog::SetSink(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Pumps as a frame loop does, without sleeping: the figure is the round trip.
    static void Wait(const std::function<bool()>& done) {
        // Ten seconds bound the wait, so a lost reply can't hang the benchmark. The steady clock
        // keeps that limit unaffected by system clock changes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) pj::WebRequest::Pump();
    }
};

void BM_ReadRecordRoundTrip(benchmark::State& state) {
    Loopback lb;
    for (auto _ : state) {
        bool done = false;
        lb.db->Read("Users/" + lb.auId, [&](const auto&) { done = true; });
        // The next read starts only after this wait, so the figure is the latency of single
        // requests, not throughput under load.
        Loopback::Wait([&] { return done; });
    }
}
// Real time, because part of the round trip is spent on the server's threads, which the benchmark
// thread's CPU time would not show.
BENCHMARK(BM_ReadRecordRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveScoresRoundTrip(benchmark::State& state) {
    Loopback lb;
    int score = 0;
    for (auto _ : state) {
        // A new score each pass, so every write changes the stored values.
        ++score;
        bool done = false;
        // All four paths travel in one Update call with one callback, so a pass costs a single
        // round trip, not four.
        lb.db->Update({{"/LeaderBoards/Song/" + lb.auId, score},
                       {"/LeaderBoards/Total/" + lb.auId, score},
                       {"/Users/" + lb.auId + "/score/Song", score},
                       {"/Users/" + lb.auId + "/score/Total", score}},
                      [&](const auto&) { done = true; });
        Loopback::Wait([&] { return done; });
    }
}
BENCHMARK(BM_SaveScoresRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
