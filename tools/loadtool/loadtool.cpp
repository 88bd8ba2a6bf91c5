// pondjump-loadtool: plays many players against a running backend. Creates the accounts (seed
// endpoint, operator token), signs every player in (token grant + cloud sign-in), then writes
// their scores the way the game's SaveScores does, over a fixed pool of connections, and prints
// requests per second and p50/p99 latency per phase. Every acknowledged write can be logged and
// checked later (--verify), which is how a SIGKILL of the server mid-load is judged.
// Deliberately loopback-minded: it talks to the one address it is given and stops by itself.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Drives one backend through set-up, sign-in and score writes, or reads back a log of earlier
// writes. RunPhase gives each thread its own client and hands out item numbers from a shared
// counter, while the work callbacks in main do the requests. Sign-in must finish before the score
// phase starts, because it fills the Player entries whose ids and tokens the writes use. The log
// written after the score phase is the input of a later run in verify mode, which sends only
// reads.
struct Settings {
    std::string url = "http://127.0.0.1:8080";
    std::string operatorToken;
    std::string prefix = "load";
    std::string label = "backend";
    std::string ackLog;
    std::string verify;
    int players = 1000;
    int scores = 20;
    int connections = 64;
    bool skipSetup = false;
};

// Slot for one simulated player. The sign-in phase fills it, and the score phase only reads it, so
// neither needs a lock.
struct Player {
    std::string account, auId, idToken;
};

// Work items and requests are counted apart: a sign-in that succeeds is one item in ok but adds
// two entries to latenciesMs, so Rate gives requests per second, not items.
struct PhaseResult {
    std::string name;
    size_t ok = 0, failed = 0; // work items
    double seconds = 0;
    std::vector<double> latenciesMs; // one per request
    double Rate() const { return seconds > 0 ? static_cast<double>(latenciesMs.size()) / seconds : 0; }
    double Percentile(double p) const {
        if (latenciesMs.empty()) return 0;
        std::vector<double> v = latenciesMs;
        // The index is cut down to a whole number and clamped to the last element, so p = 1 stays
        // in range. With 4 samples, p = 0.50 gives index 2, the third smallest.
        const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
        // Selection works on the copy, since it reorders its input. Only position k needs to be
        // right, so a full sort is not required.
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    }
};

// Makes a client that keeps its connection open between requests, so a phase measures requests and
// not repeated connects. The timeouts bound how long a silent server can hold a thread; Setup
// raises the read timeout for its own client.
std::unique_ptr<httplib::Client> NewClient(const Settings& s) {
    auto c = std::make_unique<httplib::Client>(s.url);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_connection_timeout(5, 0);
    c->set_read_timeout(10, 0);
    c->set_write_timeout(10, 0);
    return c;
}

// Derived from the account name alone, so Setup and the sign-in phase agree without sharing a
// list. This is also why a later run with --skip-setup can sign in to accounts made with the same
// prefix.
std::string Password(const std::string& account) { return "pw-" + account + "-loadtest"; }

// Times one request into `lat`.
template <typename Request>
auto Timed(std::vector<double>& lat, Request request) {
    // The latency is recorded whatever the outcome, so requests that fail or time out count in the
    // rate and percentiles too.
    const auto t0 = Clock::now();
    auto r = request();
    lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    return r;
}

// Runs `work(client, item, latencies)` for items 0..count-1 over `connections` threads; `work`
// returns false when a request failed. Three failures in a row on a thread mean the server is
// gone: every thread then stops.
template <typename Work>
PhaseResult RunPhase(const Settings& s, const std::string& name, size_t count, Work work) {
    PhaseResult result;
    result.name = name;
    std::atomic<size_t> next{0};
    std::atomic<bool> gone{false};
    std::mutex mutex;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < s.connections; ++t) {
        threads.emplace_back([&] {
            auto client = NewClient(s);
            std::vector<double> mine;
            size_t ok = 0, failed = 0;
            int consecutiveFailures = 0;
            // The stop flag is tested before a number is taken, and the atomic increment gives
            // each item to exactly one thread. After an early stop some items are never tried, so
            // ok + failed can be less than count.
            for (size_t i; !gone && (i = next++) < count;) {
                if (work(*client, i, mine)) {
                    ++ok;
                    consecutiveFailures = 0;
                } else {
                    ++failed;
                    // The count is per thread and is reset by a success, but the flag is shared
                    // and is not cleared again within the phase. Other threads finish the item
                    // they are on and then leave the loop.
                    if (++consecutiveFailures >= 3) gone = true; // the server went away
                }
            }
            // Each thread collects its numbers privately and merges them once at the end, so the
            // lock is not contended while requests are being timed.
            std::lock_guard lock(mutex);
            result.ok += ok;
            result.failed += failed;
            result.latenciesMs.insert(result.latenciesMs.end(), mine.begin(), mine.end());
        });
    }
    // The threads hold references to locals of this function, so all must be joined before it
    // returns. Joining also makes the merged result complete before it is read.
    for (auto& t : threads) t.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

void Print(const Settings& s, const PhaseResult& r) {
    std::printf("%-10s %-8s %8zu requests %6zu failed %8.2f s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms\n", s.label.c_str(),
                r.name.c_str(), r.latenciesMs.size(), r.failed, r.seconds, r.Rate(), r.Percentile(0.50), r.Percentile(0.99));
    std::fflush(stdout);
}

// Seeds accounts through the operator endpoint, one batch after another on a single connection,
// and gives up at the first batch that is not answered with 200.
bool Setup(const Settings& s) {
    auto client = NewClient(s);
    // Each new account costs one slow password hash on the server: small batches, long waits.
    client->set_read_timeout(600, 0);
    const httplib::Headers op = {{"Authorization", "Bearer " + s.operatorToken}};
    // Steps through the players in twenties, with a shorter last batch: 45 players give 0-19,
    // 20-39 and 40-44.
    for (int from = 0; from < s.players; from += 20) {
        json seed = {{"accounts", json::array()}, {"friends", json::array()}};
        for (int i = from; i < std::min(s.players, from + 20); ++i) {
            const std::string account = s.prefix + std::to_string(i);
            seed["accounts"].push_back(
                {{"account", account}, {"name", "Player " + std::to_string(i)}, {"password", Password(account)}});
            // Links each player to the one before, as a two-element array of account names. The
            // chain crosses batches: player 20 is paired with player 19, whose account was sent in
            // the previous request, so batches must go in ascending order.
            if (i > 0) seed["friends"].push_back({s.prefix + std::to_string(i - 1), account});
        }
        auto r = client->Post("/admin/seed", op, seed.dump(), "application/json");
        // An empty result means no HTTP answer arrived, so the message shows the transport error
        // in place of a status.
        if (!r || r->status != 200) {
            std::cerr << "loadtool: account set-up failed (" << (r ? std::to_string(r->status) : httplib::to_string(r.error()))
                      << ")\n";
            return false;
        }
    }
    return true;
}

// Compares every log line with what the server now holds. Returns 0 when all are found, 1 when
// some are lost or the log gave no lines, and 2 when a player's record cannot be fetched.
int Verify(const Settings& s) {
    std::ifstream in(s.verify);
    auto client = NewClient(s);
    const httplib::Headers op = {{"Authorization", "Bearer " + s.operatorToken}};
    std::string auId, board;
    long score;
    size_t checked = 0, lost = 0;
    std::string lastUser;
    json record;
    while (in >> auId >> board >> score) {
        // Fetches a record only when the id changes. The log is written sorted, so lines of one
        // player are adjacent and cost a single request; an unsorted log would still work, with
        // more fetches.
        if (auId != lastUser) {
            auto r = client->Get(("/db/Users/" + auId + "/score").c_str(), op);
            if (!r || r->status != 200) {
                std::cerr << "loadtool: cannot read back " << auId << "\n";
                return 2;
            }
            // Exceptions are turned off here, so a malformed body becomes a value that is not an
            // object, and the player's writes then count as lost instead of ending the run.
            record = json::parse(r->body, nullptr, false);
            lastUser = auId;
        }
        ++checked;
        const auto it = record.is_object() ? record.find(board) : record.end();
        const bool ok = it != record.end() && it->is_number_integer() &&
                        (board == "Total" ? it->get<long>() >= score : it->get<long>() == score);
        if (!ok) {
            ++lost;
            if (lost <= 5) std::cerr << "loadtool: acknowledged write missing: " << auId << " " << board << " " << score << "\n";
        }
    }
    std::printf("%-10s verify   %zu acknowledged writes checked, %zu lost\n", s.label.c_str(), checked, lost);
    // A missing or empty log counts as failure, so a run that checked nothing cannot pass.
    return lost == 0 && checked > 0 ? 0 : 1;
}

int Usage() {
    std::cerr << "usage: pondjump-loadtool --url URL --operator-token-file FILE [--players N] [--scores N]\n"
                 "         [--connections N] [--label TEXT] [--prefix TEXT] [--ack-log FILE] [--skip-setup]\n"
                 "       pondjump-loadtool --url URL --operator-token-file FILE --verify ACK_LOG\n";
    return 2;
}

} // namespace

// Parses options, then runs verify alone or set-up, sign-in and scores in that order. Exit status
// is 1 for failed set-up or sign-in, 2 for bad usage, 3 when score writes failed, and otherwise
// Verify's result or 0.
int main(int argc, char** argv) {
    Settings s;
    std::string tokenFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it. An option that ends the command line yields
        // an empty string, which atoi turns into 0, so a number option without its value is caught
        // by the range check below.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--url") s.url = value();
        else if (a == "--operator-token-file") tokenFile = value();
        else if (a == "--players") s.players = std::atoi(value().c_str());
        else if (a == "--scores") s.scores = std::atoi(value().c_str());
        else if (a == "--connections") s.connections = std::atoi(value().c_str());
        else if (a == "--label") s.label = value();
        else if (a == "--prefix") s.prefix = value();
        else if (a == "--ack-log") s.ackLog = value();
        else if (a == "--verify") s.verify = value();
        else if (a == "--skip-setup") s.skipSetup = true;
        else return Usage();
    }
    // Extraction stops at whitespace, so a trailing newline in the file does not become part of
    // the token. An unreadable file leaves the token empty, which leads to the usage text.
    std::ifstream(tokenFile) >> s.operatorToken;
    if (s.operatorToken.empty() || s.players < 1 || s.scores < 1 || s.connections < 1 || s.players > 1000000) return Usage();
    if (!s.verify.empty()) return Verify(s);
    if (!s.skipSetup && !Setup(s)) return 1;

    // Sized in full before the threads start: each item writes only its own element, and the
    // vector must not grow while they run.
    std::vector<Player> players(static_cast<size_t>(s.players));
    const PhaseResult login =
        RunPhase(s, "sign-in", players.size(), [&](httplib::Client& c, size_t item, std::vector<double>& lat) {
            // The token grant, then the cloud sign-in, on one connection.
            Player& p = players[item];
            // Must build the same name as Setup does, or the password derived from it will not
            // match the seeded account.
            p.account = s.prefix + std::to_string(item);
            auto r = Timed(lat, [&] {
                return c.Post("/social/token", json{{"account", p.account}, {"password", Password(p.account)}}.dump(),
                              "application/json");
            });
            if (!r || r->status != 200) {
                // The counter is shared by all threads, so about three messages in total are shown
                // however many players fail.
                static std::atomic<int> shown{0};
                if (shown++ < 3)
                    std::cerr << "loadtool: token grant failed: "
                              << (r ? std::to_string(r->status) : httplib::to_string(r.error())) << "\n";
                return false;
            }
            const std::string socialToken = json::parse(r->body)["access_token"];
            auto x = Timed(lat, [&] {
                return c.Post("/auth/signin", json{{"accessToken", socialToken}}.dump(), "application/json");
            });
            if (!x || x->status != 200) return false;
            const json answer = json::parse(x->body);
            p.auId = answer["auId"];
            p.idToken = answer["idToken"];
            return true;
        });
    Print(s, login);
    // The score phase picks from all players, so each needs an id and token. Zero failures also
    // proves that no item was skipped, because an early stop takes at least three failures.
    if (login.failed > 0) return 1;

    // Score writes interleave players, as a crowd of games would: item k is player k % N.
    const size_t writes = players.size() * static_cast<size_t>(s.scores);
    std::mutex ackMutex;
    std::vector<std::string> ackLines;
    ackLines.reserve(writes);
    const PhaseResult scores = RunPhase(s, "scores", writes, [&](httplib::Client& c, size_t item, std::vector<double>& lat) {
        const Player& p = players[item % players.size()];
        // The round this item belongs to. With 1000 players, item 2005 is player 5 in round 2 and
        // writes board s2 with score 1002.
        const size_t j = item / players.size();
        const std::string board = "s" + std::to_string(j);
        // The total is the closed form of the scores of rounds 0 to j: for j = 2 it is 3000 + 3 =
        // 3003, which equals 1000 + 1001 + 1002.
        const long score = 1000 + static_cast<long>(j), total = static_cast<long>((j + 1) * 1000 + j * (j + 1) / 2);
        // One request carries both values to two places each, the leaderboard and the player's own
        // record. Verify reads the second of these.
        const json body = {{"/LeaderBoards/" + board + "/" + p.auId, score},
                           {"/LeaderBoards/Total/" + p.auId, total},
                           {"/Users/" + p.auId + "/score/" + board, score},
                           {"/Users/" + p.auId + "/score/Total", total}};
        auto r = Timed(lat, [&] {
            return c.Patch("/db", {{"Authorization", "Bearer " + p.idToken}}, body.dump(), "application/json");
        });
        if (!r || r->status != 200) {
            static std::atomic<int> shown{0};
            if (shown++ < 3)
                std::cerr << "loadtool: score write failed: " << (r ? std::to_string(r->status) : httplib::to_string(r.error()))
                          << "\n";
            return false;
        }
        // Reached only after a 200 answer, so the log holds just the writes the server
        // acknowledged. The three fields and their order are what Verify extracts.
        if (!s.ackLog.empty()) {
            std::lock_guard lock(ackMutex);
            ackLines.push_back(p.auId + " " + board + " " + std::to_string(score));
        }
        return true;
    });
    Print(s, scores);
    if (!s.ackLog.empty()) {
        // Threads append in arbitrary order; sorting brings each player's lines together for
        // Verify. The file is written even when some writes failed, so a run cut short by the
        // server still leaves a log to check.
        std::sort(ackLines.begin(), ackLines.end());
        std::ofstream out(s.ackLog);
        for (const auto& line : ackLines) out << line << "\n";
    }
    return scores.failed == 0 ? 0 : 3;
}
