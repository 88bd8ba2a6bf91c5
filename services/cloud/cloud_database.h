// CloudDatabase: the client of the realtime JSON tree (Users, LeaderBoards, Links) over REST.
// Read a path once, write many paths in one update at the root, put or delete one path, read
// the top of a board. The ID token goes in the Authorization header of every request (never
// in an address or a log line). Answers run their handler on the main loop; a write's outcome
// is also raised as OnWriteDone, for logs and tests (the game does not wait for writes).
// Deliberately no listeners, caching or offline queue: the local progress is the master.
#pragma once

#include "engine/event.h"
#include "services/cloud/cloud_http.h"
#include "services/cloud/data_snapshot.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pj {

class CloudDatabase {
public:
    struct ReadResult {
        CloudStatus status;
        DataSnapshot snapshot; // keyed by the path's last part; does not exist on failure or null
    };
    struct WriteResult {
        CloudStatus status;
        std::vector<std::string> paths; // as sent
        int written = 0; // what the backend counted
    };
    struct BoardEntry {
        std::string auId;
        std::int32_t score = 0;
    };
    struct TopResult {
        CloudStatus status;
        std::vector<BoardEntry> entries; // highest first
    };
    using Paths = std::vector<std::pair<std::string, nlohmann::json>>;

    explicit CloudDatabase(CloudSettings settings);
    ~CloudDatabase();
    CloudDatabase(const CloudDatabase&) = delete;
    CloudDatabase& operator=(const CloudDatabase&) = delete;

    // The cloud ID token sent with every request from now on (empty: none, requests fail
    // with Unauthorized without being sent).
    void SetIdToken(std::string token);
    bool HasIdToken() const { return !idToken_.empty(); }

    void Read(std::string_view path, std::function<void(const ReadResult&)> handler);
    // One multi-path update at the root ("/Users/<auId>/name" -> "Ana", ...): lands whole or not at all.
    void Update(Paths paths, std::function<void(const WriteResult&)> handler = {});
    void Put(std::string_view path, nlohmann::json value, std::function<void(const WriteResult&)> handler = {});
    void Delete(std::string_view path, std::function<void(const WriteResult&)> handler = {});
    // The best `n` (1..100) entries of a board, highest first.
    void Top(std::string_view board, int n, std::function<void(const TopResult&)> handler);

    // Every write's outcome, after its handler. Failed writes are also logged (without tokens).
    Event<const WriteResult&> OnWriteDone;
    // A request answered 401: the token expired or was refused; sign in again and retry.
    Event<> OnTokenRefused;

    std::size_t InFlight() const { return http_.InFlight(); }

private:
    void Write(WebRequest::Method method, const std::string& url, std::string body, std::vector<std::string> paths,
               std::string what, std::function<void(const WriteResult&)> handler);
    void Answered(const CloudStatus& status);

    CloudHttp http_;
    std::string idToken_;
};

// The tree's key rules, checked before anything is sent: 1..256 bytes, no control bytes, none
// of / # $ [ ], not "." or "..". A path is keys joined by "/" (outer slashes ignored); the
// root (empty) is allowed only when `allowRoot`.
bool ValidTreePath(std::string_view path, std::string& error, bool allowRoot = false);
// "/db/" + the path with each key percent-encoded.
std::string TreeUrl(const std::string& baseUrl, std::string_view path);
// The answer of ?top=N: [{"auId", "score"}...]; entries with a bad score or auId are skipped.
bool ParseBoardTop(const nlohmann::json& body, std::vector<CloudDatabase::BoardEntry>& out, std::string& error);

} // namespace pj
