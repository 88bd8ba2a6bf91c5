// The desktop's network check: a file:// store is always there; an http store is there while
// its host takes connections, checked off the frame and cached.
#include "platform/desktop/store_reachability.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pj::desktop {
namespace {

// A loopback port that listens (fd >= 0) or one that was free a moment ago (fd < 0).
struct Port {
    int fd = -1;
    int number = 0;
    explicit Port(bool listening) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        number = ntohs(a.sin_port);
        if (listening) {
            listen(fd, 4);
        } else {
            close(fd);
            fd = -1;
        }
    }
    ~Port() {
        if (fd >= 0) close(fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(number) + "/store"; }
};

TEST(StoreReachability, HostAndPortOfStoreAddresses) {
    const struct {
        const char* address;
        bool ok;
        const char* host;
        const char* port;
    } cases[] = {
        {"http://127.0.0.1:8080/songs", true, "127.0.0.1", "8080"},
        {"https://store.example", true, "store.example", "443"},
        {"http://user@host.example/x?y", true, "host.example", "80"},
        {"http://[::1]:9000/", true, "::1", "9000"},
        {"file:///srv/store", false, "", ""},
        {"http:///nohost", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string host, port;
        EXPECT_EQ(StoreReachability::HostAndPort(c.address, host, port), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(StoreReachability, AFileStoreIsAlwaysThere) {
    StoreReachability r("file:///srv/store");
    EXPECT_TRUE(r.Available());
    EXPECT_EQ(r.checksMade(), 0) << "nothing to ask the network";
}

TEST(StoreReachability, AnHttpStoreIsThereWhileItsHostListens) {
    Port up(true);
    StoreReachability there(up.Url());
    EXPECT_TRUE(there.WaitForFirstAnswer(5));
    Port down(false);
    StoreReachability gone(down.Url());
    EXPECT_FALSE(gone.WaitForFirstAnswer(5));
    EXPECT_EQ(gone.checksMade(), 1);
}

TEST(StoreReachability, TheAnswerIsCachedAndRefreshedWhenOld) {
    Port up(true);
    StoreReachability r(up.Url(), 0.05);
    ASSERT_TRUE(r.WaitForFirstAnswer(5));
    const int first = r.checksMade();
    for (int i = 0; i < 100; ++i) r.Available();
    EXPECT_LE(r.checksMade(), first + 1) << "a burst of asks makes no burst of connections";
    usleep(100 * 1000);
    r.Available(); // old now: asks for a fresh check and answers from the cache meanwhile
    for (int i = 0; i < 200 && r.checksMade() <= first; ++i) usleep(10 * 1000);
    EXPECT_GT(r.checksMade(), first);
}

} // namespace
} // namespace pj::desktop
