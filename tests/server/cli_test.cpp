// The operator's command line on the real executable: accounts from a seed file and from
// add-account (password on standard input), friendships, and refused switches, then a server
// on that data folder signs the new account in.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

// Runs the server executable with `args`, feeding `input` on standard input; exit code and output.
std::pair<int, std::string> RunCli(const std::string& args, const std::string& input = {}) {
    const std::string command = "printf '%s' '" + input + "' | " PONDJUMP_SERVER_BIN " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buf[256];
    while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CliTest, AccountsFriendsAndSeedsFromTheCommandLine) {
    TempDir dir;
    const std::string data = " --data " + dir.path + "/data --password-iterations 1000";
    std::ofstream(dir.path + "/seed.json") << R"({"accounts":[{"account":"ana","name":"Ana","password":"ana-password"}]})";
    EXPECT_EQ(RunCli("seed " + dir.path + "/seed.json" + data).first, 0);
    auto [code, id] = RunCli("add-account Bob \"Bob B\"" + data, "bob-password\n");
    ASSERT_EQ(code, 0) << id;
    id.pop_back(); // the social id, on its own line
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_EQ(RunCli("add-account bob \"Again\"" + data, "bob-password\n").first, 1); // taken
    EXPECT_EQ(RunCli("add-account cai Cai" + data, "short\n").first, 1); // password too short
    EXPECT_EQ(RunCli("add-friends ana bob" + data).first, 0);
    EXPECT_EQ(RunCli("add-friends ana nobody" + data).first, 1);
    EXPECT_EQ(RunCli("serve --no-such-switch 1" + data).first, 2);
    const auto secret = RunCli("serve --operator-token abcdefghijklmnopqrstuvwxyz" + data);
    EXPECT_EQ(secret.first, 2);
    EXPECT_EQ(secret.second.find("abcdefghijklmnop"), std::string::npos);

    server::ServerOptions o;
    o.dataDir = dir.path + "/data";
    o.port = 0;
    o.threads = 4;
    o.passwordIterations = 1000;
    o.configPollMs = 0;
    server::BackendServer server(o);
    server.Start();
    httplib::Client c(server.BaseUrl());
    auto grant = c.Post("/social/token", R"({"account":"bob","password":"bob-password"})", "application/json");
    ASSERT_EQ(grant->status, 200);
    const json token = json::parse(grant->body);
    EXPECT_EQ(token["user_id"], id);
    auto friends = c.Get("/graph/me/friends", {{"Authorization", "Bearer " + token["access_token"].get<std::string>()}});
    const json list = json::parse(friends->body)["data"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "Ana");
}

} // namespace
} // namespace pj::test
