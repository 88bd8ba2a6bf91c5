// Bad and heavy input over real HTTP: malformed and deeply nested JSON, enormous bodies, bad
// paths, peers that stall mid-request, and a friend list of 5,000. Each gets a clear answer and
// the server keeps serving.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include "server/crypto.h"
#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

// Sends broken, stalled and very large requests to a running server on either store and checks the
// status codes and what remains stored. The tests use the server, client and options kept by
// BackendTest; the stall test replaces the server and client to get a longer read timeout.
// Half-sent requests go through raw sockets, with small helpers that connect, probe and wait for
// the server's close. The friend list test fills the store directly and then reads it back over
// HTTP.
class LimitsTest : public BackendTest {};

TEST_P(LimitsTest, MalformedOrOversizedUpdatesAreRefusedAndChangeNothing) {
    Player ana = NewPlayer("ana");
    WriteRecord(ana, 42);
    // Taken after the set-up write and before the first bad update, so the comparison at the end
    // covers every refused case.
    const json before = Tree();
    const std::string me = "/Users/" + ana.auId;
    // The body is raw text because a json object cannot hold broken syntax, invalid bytes or the
    // same key twice.
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The nesting case is about 200,000 bytes and must get 400, while 307,200 bytes of text get
    // 413, so the size limit lies between them and the nesting is refused for its content. Two
    // cases name one place twice: a record together with its own name, and a name with and without
    // a trailing slash.
    const std::vector<Case> cases = {
        {"cut short", "{\"" + me + "/name\": \"x\"", 400},
        {"not JSON", "name=x", 400},
        {"an array", "[1, 2]", 400},
        {"a bare text", "\"x\"", 400},
        {"missing value", "{\"" + me + "/name\": }", 400},
        {"deep nesting", "{\"" + me + "/name\": " + std::string(100000, '[') + std::string(100000, ']') + "}", 400},
        {"deep object",
         "{\"" + me + "/score\":" +
             [] {
                 // Forty nested objects around a 1 are valid JSON, so this case is refused for its
                 // shape and not for its syntax.
                 std::string s;
                 for (int i = 0; i < 40; ++i) s += "{\"a\":";
                 s += "1";
                 for (int i = 0; i < 40; ++i) s += "}";
                 return s;
             }() +
             "}",
         400},
        {"invalid UTF-8", "{\"" + me + "/name\": \"\xff\xfe\"}", 400},
        {"empty segment", "{\"/Users//name\": \"x\"}", 400},
        {"dot-dot segment", "{\"" + me + "/../x\": \"x\"}", 400},
        {"forbidden character", "{\"" + me + "/na#me\": \"x\"}", 400},
        {"overlapping paths", "{\"" + me + "\": {\"name\":\"a\"}, \"" + me + "/name\": \"b\"}", 400},
        {"same path twice", "{\"" + me + "/name\": \"a\", \"" + me + "/name/\": \"b\"}", 400},
        {"too large", "{\"" + me + "/gameData\": \"" + std::string(300 * 1024, 'x') + "\"}", 413},
    };
    for (const auto& c : cases) {
        const Reply r = PatchText(c.body, ana.idToken);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
        if (r.status == 400) {
            EXPECT_TRUE(r.body.contains("error")) << c.what;
        }
    }
    json many = json::object();
    // Each of the 1,001 entries is an integer score in Ana's own record and would be accepted
    // alone, so it is their number that is refused.
    for (int i = 0; i < 1001; ++i) many[me + "/score/s" + std::to_string(i)] = i;
    EXPECT_EQ(Patch(many, ana.idToken).status, 400);
    EXPECT_EQ(Tree(), before);
    // Still serving.
    EXPECT_EQ(Get("/db" + me + "/name", ana.idToken).body, "Name of ana");
}

TEST_P(LimitsTest, BadReadPathsAndAdminBodies) {
    Player ana = NewPlayer("ana");
    // %23 decodes to #, the character refused in update paths above.
    EXPECT_EQ(Get("/db/Users/" + ana.auId + "/%23x", ana.idToken).status, 400);
    // The segment names no record of Ana's, yet the answer is 400 and not 403: the form of a path
    // is checked before the right to read it.
    EXPECT_EQ(Get("/db/Users/" + std::string(300, 'a'), ana.idToken).status, 400);
    EXPECT_EQ(
        Post("/admin/accounts", {{"account", "Bad Name!"}, {"name", "x"}, {"password", "longenough"}}, server_->operatorToken())
            .status,
        400);
    EXPECT_EQ(
        Post("/admin/accounts", {{"account", "ana"}, {"name", "x"}, {"password", "longenough"}}, server_->operatorToken()).status,
        409);
    // The body is valid and the name is free, so the refusal comes from the player's token.
    EXPECT_EQ(Post("/admin/accounts", {{"account", "zed"}, {"name", "x"}, {"password", "longenough"}}, ana.idToken).status, 403);
    // The explicit arrays are needed: a braced pair of strings could be turned into an object with
    // "ana" as its key.
    EXPECT_EQ(Post("/admin/friends", {{"pairs", json::array({json::array({"ana", "nobody"})})}}, server_->operatorToken()).status,
              400);
    // Goes to the client directly because the Post helper takes a json value and could not send
    // this broken text.
    EXPECT_EQ(ToReply(client_->Post("/admin/seed", httplib::Headers{{"Authorization", "Bearer " + server_->operatorToken()}},
                                    "{oops", "application/json"))
                  .status,
              400);
}

// The caller owns the returned descriptor and must close it; -1 means the connection failed and
// nothing is left open.
int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Seconds until the server closes a connection that stalled, or a negative value past `limit`.
double SecondsUntilClosed(int fd, double limit) {
    // A steady clock keeps changes to the system time out of the measurement.
    const auto start = std::chrono::steady_clock::now();
    char buf[256];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (spent > limit) return -1;
        // Polling in 100 ms slices lets the limit be checked again while the peer is silent. Bytes
        // that arrive, such as an error reply, are read and dropped; zero (an orderly close) or a
        // negative result (a reset) ends the wait.
        if (poll(&p, 1, 100) > 0 && recv(fd, buf, sizeof buf, 0) <= 0) return spent;
    }
}

// True while the server keeps the connection open (nothing to read, no end of stream).
bool StillOpen(int fd) {
    char c;
    // Peeking without waiting returns at once and leaves pending bytes for a later read. Zero
    // means the server closed, and waiting data also counts as not open.
    const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

TEST_P(LimitsTest, StalledPeersAreCutAndOthersStillServed) {
    // A longer read timeout than the fixture's, so "served while they stall" is an ordering the
    // test can see, not a race against the clock.
    server_->Stop();
    options_.readTimeoutSec = 3;
    server_ = std::make_unique<server::BackendServer>(options_);
    server_->Start();
    // The old client points at the stopped server, so it is rebuilt from the new URL.
    client_ = std::make_unique<httplib::Client>(server_->BaseUrl());
    // Peers that send half a request and go quiet: a header cut off, and a body promised but not sent.
    const std::vector<std::string> halves = {"GET /health HTTP/1.1\r\nHost: x\r\nX-Slow: ",
                                             "PATCH /db HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\":"};
    std::vector<int> fds;
    for (int i = 0; i < 6; ++i) {
        const int fd = ConnectLoopback(server_->port());
        ASSERT_GE(fd, 0);
        // The six peers alternate, giving three of each kind. The second kind promises 100 body
        // bytes and sends five.
        const std::string& half = halves[i % 2];
        ASSERT_EQ(send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
        fds.push_back(fd);
    }
    // While they stall, a normal client is served.
    EXPECT_EQ(Get("/health", "").status, 200);
    int open = 0;
    for (int fd : fds) open += StillOpen(fd) ? 1 : 0;
    // One open peer is enough to show that the normal request was answered during the stall, even
    // if others have timed out by then.
    EXPECT_GT(open, 0) << "the stalled peers were gone before the normal request was answered";
    for (int fd : fds) {
        const double closed = SecondsUntilClosed(fd, 15.0); // a bound on the wait, not a speed figure
        EXPECT_GE(closed, 0.0) << "a stalled peer was never cut";
        close(fd);
    }
}

TEST_P(LimitsTest, FriendListOfFiveThousand) {
    Player ana = NewPlayer("ana");
    server::Store& store = server_->store();
    // One hash serves all 5,000 accounts, since nobody signs in with them and hashing per account
    // would only cost time.
    const std::string hash = server::HashPassword("not-used-here", 1000);
    std::set<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string id = std::to_string(900000000 + i);
        ASSERT_TRUE(store.CreateAccount({id, "f" + std::to_string(i), "Friend " + std::to_string(i), hash}));
        store.AddFriendship(ana.socialId, id);
        expected.insert(id);
    }
    const Reply whole = Get("/graph/me/friends", ana.socialToken);
    ASSERT_EQ(whole.status, 200);
    ASSERT_EQ(whole.body["data"].size(), 5000u);
    std::set<std::string> seen;
    for (const auto& f : whole.body["data"]) seen.insert(f["id"].get<std::string>());
    // Together with the count of 5,000 above, equal sets rule out a duplicate hiding a missing
    // friend.
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(whole.body.contains("paging"));
    // Paged: follow the cursors to the end.
    std::set<std::string> paged;
    std::string next = "/graph/me/friends?limit=1500";
    int pages = 0;
    // The bound of ten pages ends the loop if the cursors never run out.
    while (!next.empty() && pages < 10) {
        const Reply page = Get(next, ana.socialToken);
        ASSERT_EQ(page.status, 200);
        for (const auto& f : page.body["data"]) paged.insert(f["id"].get<std::string>());
        next.clear();
        if (page.body.contains("paging")) next = page.body["paging"]["next"].get<std::string>();
        ++pages;
    }
    // 5,000 friends at 1,500 a page make 1,500, 1,500, 1,500 and 500; the last page carries no
    // next link.
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(paged, expected);
    EXPECT_EQ(Get("/graph/me/friends?limit=0", ana.socialToken).status, 400);
}

TEST_P(LimitsTest, PicturesAreGeneratedPngs) {
    Player ana = NewPlayer("ana");
    const Reply large = Get("/graph/" + ana.socialId + "/picture?type=large", "");
    ASSERT_EQ(large.status, 200);
    // These are the eight bytes that open every PNG file.
    EXPECT_EQ(large.text.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(large.headers.find("Content-Type")->second, "image/png");
    const Reply normal = Get("/graph/" + ana.socialId + "/picture?type=normal", "");
    ASSERT_EQ(normal.status, 200);
    // The type has to change the image itself; equal bytes would mean it was ignored.
    EXPECT_NE(normal.text, large.text);
    EXPECT_EQ(Get("/graph/123/picture?type=large", "").status, 404);
    EXPECT_EQ(Get("/graph/" + ana.socialId + "/picture?type=huge", "").status, 400);
}

INSTANTIATE_TEST_SUITE_P(Stores, LimitsTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

} // namespace
} // namespace pj::test
