// CloudDatabase: reads, multi-path writes and board tops over the tree's REST endpoints.
#include "services/cloud/cloud_database.h"

#include "services/cloud/cloud_log.h"

namespace pj {

using nlohmann::json;
using Method = WebRequest::Method;

namespace {

// Turns tree paths into authorised REST requests and their answers into snapshots, write results
// or board entries. Each request checks its path and the ID token first; a failed check goes
// through http_.Refuse with the same kind of callback as a real answer, so callers handle one
// route. Put, Delete and Update share Write, while Read and Top send their own GET. An
// Unauthorized status, from the server or from a missing token, raises OnTokenRefused so that the
// token's owner can renew it.
std::string_view StripSlashes(std::string_view p) {
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    while (!p.empty() && p.back() == '/') p.remove_suffix(1);
    return p;
}

// "/users/42/name/" gives "name"; a path with no inner slash gives itself, and the root gives an
// empty key.
std::string LastKey(std::string_view path) {
    path = StripSlashes(path);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

// Outer slashes are ignored, then each key is checked in turn; `error` is set only on failure. The
// root passes only with allowRoot, which Read uses, so a write cannot address the whole tree.
bool ValidTreePath(std::string_view path, std::string& error, bool allowRoot) {
    path = StripSlashes(path);
    if (path.empty()) {
        if (allowRoot) return true;
        error = "empty path";
        return false;
    }
    std::size_t depth = 0;
    while (true) {
        const std::size_t slash = path.find('/');
        const std::string_view key = path.substr(0, slash);
        // An empty key here comes from a doubled slash, as in "a//b". The limit counts bytes, so a
        // non-ASCII UTF-8 key reaches it with fewer characters.
        if (key.empty() || key.size() > 256) {
            error = "a key of the path is empty or longer than 256 bytes";
            return false;
        }
        if (key == "." || key == "..") {
            error = "a key of the path is \".\" or \"..\"";
            return false;
        }
        // Unsigned, because a signed char would make UTF-8 bytes above 0x7f negative and the
        // control-character test would reject them.
        for (unsigned char c : key) {
            if (c < 0x20 || c == 0x7f || c == '#' || c == '$' || c == '[' || c == ']') {
                error = "a key of the path holds a character keys may not have";
                return false;
            }
        }
        // Counted before the test, so 32 keys pass and the 33rd fails.
        if (++depth > 32) {
            error = "path deeper than 32 keys";
            return false;
        }
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

// Each key is encoded on its own, so the slashes between keys remain separators. The root gives
// just baseUrl + "/db".
std::string TreeUrl(const std::string& baseUrl, std::string_view path) {
    std::string url = baseUrl + "/db";
    path = StripSlashes(path);
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        url += '/';
        url += EncodePathSegment(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return url;
}

// Fails only when the body is not a list. A malformed entry is skipped and the rest are kept in
// the server's order, so `out` may be shorter than the list.
bool ParseBoardTop(const json& body, std::vector<CloudDatabase::BoardEntry>& out, std::string& error) {
    out.clear();
    if (!body.is_array()) {
        error = "board answer is not a list";
        return false;
    }
    out.reserve(body.size());
    for (const json& e : body) {
        if (!e.is_object()) continue;
        auto id = e.find("auId");
        auto score = e.find("score");
        if (id == e.end() || !id->is_string() || score == e.end()) continue;
        // Turned into text first, like every value read back.
        const auto v = ParseInt32(score->is_string() ? score->get<std::string>() : score->dump());
        if (!v) continue;
        out.push_back({id->get<std::string>(), *v});
    }
    return true;
}

CloudDatabase::CloudDatabase(CloudSettings settings) : http_(std::move(settings)) {}

CloudDatabase::~CloudDatabase() { cloud::ForgetSecret(idToken_); }

void CloudDatabase::SetIdToken(std::string token) {
    // The old token must be forgotten before it is overwritten, while its value is still at hand.
    cloud::ForgetSecret(idToken_);
    idToken_ = std::move(token);
    cloud::RememberSecret(idToken_);
}

void CloudDatabase::Answered(const CloudStatus& status) {
    if (status.code == CloudError::Unauthorized) OnTokenRefused.Invoke();
}

void CloudDatabase::Read(std::string_view path, std::function<void(const ReadResult&)> handler) {
    const std::string what = "CloudDatabase.Read " + std::string(StripSlashes(path));
    std::string key = LastKey(path);
    auto deliver = [this, key, handler = std::move(handler)](CloudAnswer& a) {
        ReadResult r;
        r.status = a.status;
        // Starts as a Null snapshot under the right key, so the handler gets a well-defined one
        // even when the request failed.
        r.snapshot = DataSnapshot(key, DataSnapshot::Kind::Null, {});
        if (r.status.ok()) {
            std::string error;
            const std::string_view text(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size());
            // An answer that arrived but cannot be parsed becomes BadAnswer and keeps its HTTP
            // status; it does not count as a refused token.
            if (!ParseSnapshot(key, text, r.snapshot, error)) r.status = {CloudError::BadAnswer, r.status.httpStatus, error};
        } else {
            Answered(r.status);
        }
        if (handler) handler(r);
    };
    std::string error;
    if (!ValidTreePath(path, error, true))
        return http_.Refuse(what, {CloudError::BadRequest, 0, what + ": " + error}, std::move(deliver));
    if (idToken_.empty()) return http_.Refuse(what, {CloudError::Unauthorized, 0, what + ": not signed in"}, std::move(deliver));
    // The answer is parsed once, as a snapshot, not as a JSON document first.
    http_.Send(Method::Get, TreeUrl(http_.settings().baseUrl, path), {}, idToken_, what, std::move(deliver),
               CloudHttp::Body::Raw);
}

// Common end of Put, Delete and Update, which have checked their paths already. `paths` is carried
// only to be reported in the result; the request itself uses `url` and `body`.
void CloudDatabase::Write(Method method, const std::string& url, std::string body, std::vector<std::string> paths,
                          std::string what, std::function<void(const WriteResult&)> handler) {
    auto deliver = [this, what, paths, handler = std::move(handler)](CloudAnswer& a) mutable {
        WriteResult r;
        r.status = a.status;
        r.paths = std::move(paths);
        if (r.status.ok()) {
            // `written` is taken only from an integer field; without one the write still counts as
            // done and the default count stands.
            auto it = a.body.is_object() ? a.body.find("written") : a.body.end();
            if (it != a.body.end() && it->is_number_integer()) r.written = it->get<int>();
        } else {
            cloud::LogWarn("Pondjump " + r.status.message);
            Answered(r.status);
        }
        // The caller's handler runs before the general OnWriteDone event, on failure as well as
        // success.
        if (handler) handler(r);
        OnWriteDone.Invoke(r);
    };
    if (idToken_.empty()) return http_.Refuse(what, {CloudError::Unauthorized, 0, what + ": not signed in"}, std::move(deliver));
    http_.Send(method, url, std::move(body), idToken_, std::move(what), std::move(deliver));
}

// All or nothing before sending: the first bad path refuses the whole update, and no request goes
// out for the paths already checked.
void CloudDatabase::Update(Paths paths, std::function<void(const WriteResult&)> handler) {
    json body = json::object();
    std::vector<std::string> names;
    names.reserve(paths.size());
    std::string error;
    for (auto& [path, value] : paths) {
        if (!ValidTreePath(path, error)) {
            const std::string what = "CloudDatabase.Update";
            // The result names only the offending path, not the ones before it.
            auto deliver = [this, names = std::vector<std::string>{path}, handler = std::move(handler)](CloudAnswer& a) {
                WriteResult r{a.status, names, 0};
                cloud::LogWarn("Pondjump " + r.status.message);
                if (handler) handler(r);
                OnWriteDone.Invoke(r);
            };
            return http_.Refuse(what, {CloudError::BadRequest, 0, what + ": " + error + ": " + path}, std::move(deliver));
        }
        names.push_back(path);
        // The whole path is one flat key, not nested objects: {"a/b": 1, "c": 2} asks for two
        // separate writes in a single PATCH.
        body[path] = std::move(value);
    }
    const std::string what = "CloudDatabase.Update (" + std::to_string(names.size()) + " paths)";
    // With the replace handler, invalid UTF-8 in a value becomes a replacement character; the
    // default handler would throw.
    Write(Method::Patch, http_.settings().baseUrl + "/db", body.dump(-1, ' ', false, json::error_handler_t::replace),
          std::move(names), what, std::move(handler));
}

void CloudDatabase::Put(std::string_view path, json value, std::function<void(const WriteResult&)> handler) {
    std::string error;
    const std::string what = "CloudDatabase.Put " + std::string(StripSlashes(path));
    if (!ValidTreePath(path, error)) {
        // Refused before Write is reached, so this callback has to report to both the handler and
        // OnWriteDone itself.
        return http_.Refuse(what, {CloudError::BadRequest, 0, what + ": " + error},
                            [this, p = std::string(path), handler](CloudAnswer& a) {
                                WriteResult r{a.status, {p}, 0};
                                if (handler) handler(r);
                                OnWriteDone.Invoke(r);
                            });
    }
    Write(Method::Put, TreeUrl(http_.settings().baseUrl, path), value.dump(-1, ' ', false, json::error_handler_t::replace),
          {std::string(path)}, what, std::move(handler));
}

void CloudDatabase::Delete(std::string_view path, std::function<void(const WriteResult&)> handler) {
    std::string error;
    const std::string what = "CloudDatabase.Delete " + std::string(StripSlashes(path));
    if (!ValidTreePath(path, error)) {
        return http_.Refuse(what, {CloudError::BadRequest, 0, what + ": " + error},
                            [this, p = std::string(path), handler](CloudAnswer& a) {
                                WriteResult r{a.status, {p}, 0};
                                if (handler) handler(r);
                                OnWriteDone.Invoke(r);
                            });
    }
    // The body stays empty: the URL alone says what to remove.
    Write(Method::Delete, TreeUrl(http_.settings().baseUrl, path), {}, {std::string(path)}, what, std::move(handler));
}

void CloudDatabase::Top(std::string_view board, int n, std::function<void(const TopResult&)> handler) {
    const std::string what = "CloudDatabase.Top " + std::string(board);
    auto deliver = [this, handler = std::move(handler)](CloudAnswer& a) {
        TopResult r;
        r.status = a.status;
        std::string error;
        // Parsing is tried only on a good status, so a transport error keeps its own code and is
        // not replaced by BadAnswer.
        if (r.status.ok() && !ParseBoardTop(a.body, r.entries, error))
            r.status = {CloudError::BadAnswer, r.status.httpStatus, error};
        if (!r.status.ok()) Answered(r.status);
        if (handler) handler(r);
    };
    std::string error;
    const std::string path = "LeaderBoards/" + std::string(board);
    // The slash test comes on top of ValidTreePath, which would accept "a/b" and so let the id
    // reach a deeper node.
    if (board.find('/') != std::string_view::npos || !ValidTreePath(path, error))
        return http_.Refuse(what, {CloudError::BadRequest, 0, what + ": not a board id"}, std::move(deliver));
    if (n < 1 || n > 100)
        return http_.Refuse(what, {CloudError::BadRequest, 0, what + ": top must be 1..100"}, std::move(deliver));
    if (idToken_.empty()) return http_.Refuse(what, {CloudError::Unauthorized, 0, what + ": not signed in"}, std::move(deliver));
    // The query is added after TreeUrl has encoded the path, so its "?" stays a separator: board
    // "daily" with n = 10 ends in /db/LeaderBoards/daily?top=10.
    http_.Send(Method::Get, TreeUrl(http_.settings().baseUrl, path) + "?top=" + std::to_string(n), {}, idToken_, what,
               std::move(deliver));
}

} // namespace pj
