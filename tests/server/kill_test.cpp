// The server process killed with SIGKILL in the middle of a stream of score writes: after a
// restart on the same data, every write it acknowledged is there. Runs the real executable,
// over SQLite and over the throwaway PostgreSQL cluster.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "tests/server/backend_fixture.h"

// Runs the server as a child process, lets eight threads write scores to it, kills it mid-stream
// and compares what a second process returns with the writes that were answered. ServerProcess
// owns the child and takes its URL from the first line of its output. The data folder and database
// string live in the test, so both processes share them. A writer records a number after its 200
// arrives; those lists are read once the threads are joined, and until then the main thread
// watches the atomic total.
extern char** environ;

namespace pj::test {
namespace {

using nlohmann::json;

class ServerProcess {
public:
    // Blocks until the child prints a line or closes its output, so url() is ready on return. An
    // empty url() means the start failed, and callers must check it.
    ServerProcess(const std::string& dataDir, const std::string& database) {
        std::vector<std::string> args = {PONDJUMP_SERVER_BIN,     "serve", "--data",    dataDir, "--port",           "0",
                                         "--password-iterations", "1000",  "--threads", "16",    "--config-poll-ms", "0"};
        if (!database.empty()) args.insert(args.end(), {"--db", database, "--pg-pool", "8"});
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Append mode lets the restarted server add to the log of the killed one.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dataDir + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        std::vector<char*> argv;
        // These pointers refer to the strings inside args, so args must not change until the spawn
        // is done.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its copy of the write end. Otherwise a child that dies before
        // printing would never produce end of file, and the read loop below would hang.
        close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            close(out[0]);
            return;
        }
        // "pondjump-server listening on http://127.0.0.1:PORT"
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto at = line.find("http://");
        if (at != std::string::npos) url_ = line.substr(at);
    }
    ~ServerProcess() {
        // The check matters because kill with -1 signals every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting lets the child finish with its data folder before the test's TempDir,
            // declared earlier, is destroyed.
            waitpid(pid_, nullptr, 0);
        }
    }
    // Needs a running child. Reaping it here ensures it is gone before a restart, and resetting
    // pid_ stops the destructor from signalling a number the system may have given to another
    // process.
    void KillHard() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

class KillTest : public testing::TestWithParam<StoreKind> {};

TEST_P(KillTest, NoAcknowledgedWriteIsLostToSigkill) {
    TempDir dir;
    std::string database;
    if (GetParam() == StoreKind::Postgres) {
        PgCluster* cluster = PgCluster::Shared();
        if (!cluster) GTEST_SKIP() << "PostgreSQL binaries not installed";
        database = cluster->NewDatabase();
    }
    const std::string dataDir = dir.path + "/data";
    auto server = std::make_unique<ServerProcess>(dataDir, database);
    ASSERT_FALSE(server->url().empty()) << "server did not start";
    std::string operatorToken;
    // The server creates this file during startup, so it is read after the URL has arrived.
    std::getline(std::ifstream(dataDir + "/operator.token"), operatorToken);

    struct Writer {
        std::string auId, idToken;
        std::vector<int> acked;
    };
    constexpr int kWriters = 8;
    // Sized once, so the references the threads hold to its elements stay valid.
    std::vector<Writer> writers(kWriters);
    {
        httplib::Client admin(server->url());
        const httplib::Headers op = {{"Authorization", "Bearer " + operatorToken}};
        for (int i = 0; i < kWriters; ++i) {
            const std::string name = "w" + std::to_string(i);
            ASSERT_EQ(admin
                          .Post("/admin/accounts", op,
                                json{{"account", name}, {"name", name}, {"password", "password-" + name}}.dump(),
                                "application/json")
                          ->status,
                      201);
            // Sign-in takes two exchanges: the password for a social token, then that token for
            // the cloud user's auId and idToken.
            auto grant =
                admin.Post("/social/token", json{{"account", name}, {"password", "password-" + name}}.dump(), "application/json");
            auto cloud = admin.Post("/auth/signin", json{{"accessToken", json::parse(grant->body)["access_token"]}}.dump(),
                                    "application/json");
            const json signin = json::parse(cloud->body);
            writers[i].auId = signin["auId"];
            writers[i].idToken = signin["idToken"];
        }
    }
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (auto& w : writers) {
        threads.emplace_back([&w, &total, url = server->url()] {
            httplib::Client c(url);
            c.set_read_timeout(5, 0);
            const httplib::Headers auth = {{"Authorization", "Bearer " + w.idToken}};
            for (int i = 1; i < 100000; ++i) {
                // One update overwrites the board entry and adds a new key. For i = 3, Total
                // becomes 3 and s3 = 3 is added, so the score map keeps a trace of each write
                // while the board shows the latest.
                const json body = {{"/LeaderBoards/Total/" + w.auId, i},
                                   {"/Users/" + w.auId + "/score/s" + std::to_string(i), i}};
                auto r = c.Patch("/db", auth, body.dump(), "application/json");
                if (!r) return; // the server is gone
                if (r->status == 200) {
                    w.acked.push_back(i);
                    ++total;
                }
            }
        });
    }
    // Kill once a good number of writes went through, mid-stream.
    for (int i = 0; i < 200 && total < 400; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server->KillHard();
    for (auto& t : threads) t.join();
    ASSERT_GE(total.load(), 400);

    server = std::make_unique<ServerProcess>(dataDir, database);
    ASSERT_FALSE(server->url().empty()) << "server did not restart";
    httplib::Client c(server->url());
    for (const auto& w : writers) {
        ASSERT_FALSE(w.acked.empty());
        // The idToken was issued by the killed process, so these reads also need the restarted one
        // to accept it.
        const httplib::Headers auth = {{"Authorization", "Bearer " + w.idToken}};
        auto scores = c.Get(("/db/Users/" + w.auId + "/score").c_str(), auth);
        ASSERT_EQ(scores->status, 200);
        const json stored = json::parse(scores->body);
        // Written numbers start at 1, so the default of -1 can only mean a missing key.
        for (int i : w.acked) ASSERT_EQ(stored.value("s" + std::to_string(i), -1), i) << "acknowledged write lost";
        auto board = c.Get(("/db/LeaderBoards/Total/" + w.auId).c_str(), auth);
        // The last acknowledged value, or one write later that landed without its answer.
        const int last = json::parse(board->body).get<int>();
        // A writer sends its next update after the previous answer, so at most one is unanswered
        // at the kill. With 57 as the last acknowledged value, the board holds 57 or 58.
        EXPECT_TRUE(last == w.acked.back() || last == w.acked.back() + 1) << last << " vs " << w.acked.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

} // namespace
} // namespace pj::test
