// The tuning document: served with an entity tag, 304 while unchanged, a new tag and body once
// the studio edits the file, and the last good document kept when the file is broken.
#include <fstream>

#include "server/remote_config_doc.h"
#include "tests/server/backend_fixture.h"

namespace pj::test {
namespace {

using nlohmann::json;

// Edits the tuning file in the server's data folder and watches what /config returns. Write
// replaces the file, Fetch sends an optional If-None-Match, and Etag pulls out the tag to send
// next time. The fixture turns polling off, so a test must call ReloadIfChanged() after Write
// before it can expect new content; the watcher test restarts the server with polling on instead.
// EtagMatchTest checks the header comparison alone, without a server.
class ConfigTest : public BackendTest {
protected:
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller triggers a reload.
    void Write(const std::string& text) { std::ofstream(options_.dataDir + "/remote_config.json", std::ios::trunc) << text; }
    Reply Fetch(const std::string& ifNoneMatch = {}) {
        httplib::Headers h;
        if (!ifNoneMatch.empty()) h.emplace("If-None-Match", ifNoneMatch);
        return ToReply(client_->Get("/config", h));
    }
    static std::string Etag(const Reply& r) {
        auto it = r.headers.find("ETag");
        return it == r.headers.end() ? std::string() : it->second;
    }
};

TEST_P(ConfigTest, DefaultDocumentCarriesTheTuningKeysAsTexts) {
    const Reply r = Fetch();
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["BallSpeed"], "4.5");
    EXPECT_EQ(r.body["FixLatency_Superpowered"], "0.0");
    EXPECT_EQ(r.body["Distance_MinMax2"], "1:3");
    EXPECT_EQ(r.body["ActiveBanner"], "0");
    for (const auto& [key, value] : r.body.items()) EXPECT_TRUE(value.is_string()) << key;
}

TEST_P(ConfigTest, UnchangedIs304AndAnEditIsServedWithANewTag) {
    const Reply first = Fetch();
    const std::string tag = Etag(first);
    ASSERT_FALSE(tag.empty());
    const Reply same = Fetch(tag);
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.text.empty());
    EXPECT_EQ(Etag(same), tag);

    // Numbers and booleans in the file are served as texts, 5.25 as "5.25" and true as "true". The
    // edit replaces the whole document: default keys it leaves out are gone from the reply.
    Write(R"({"BallSpeed": 5.25, "JumpHeight": "6", "UnlockAllSongs": 1, "EnablePokkt": true})");
    EXPECT_TRUE(server_->config().ReloadIfChanged());
    const Reply changed = Fetch(tag);
    ASSERT_EQ(changed.status, 200);
    EXPECT_NE(Etag(changed), tag);
    EXPECT_EQ(changed.body, (json{{"BallSpeed", "5.25"}, {"JumpHeight", "6"}, {"UnlockAllSongs", "1"}, {"EnablePokkt", "true"}}));
    EXPECT_EQ(Fetch(Etag(changed)).status, 304);

    // A broken edit keeps the last good document and its tag.
    for (const char* broken : {"{\"BallSpeed\": ", "[1,2]", R"({"BallSpeed": {"nested": 1}})"}) {
        Write(broken);
        EXPECT_FALSE(server_->config().ReloadIfChanged()) << broken;
        // A 304 for the earlier tag shows that the document behind it is still the current one.
        EXPECT_EQ(Fetch(Etag(changed)).status, 304) << broken;
    }
}

TEST_P(ConfigTest, TheWatcherPicksUpAnEdit) {
    // The new server is constructed before the assignment destroys the old one, so the old one
    // must be stopped first to release the shared data folder.
    server_->Stop();
    options_.configPollMs = 50;
    server_ = std::make_unique<server::BackendServer>(options_);
    server_->Start();
    // The restarted server may be on another port, so the old client cannot be reused.
    client_ = std::make_unique<httplib::Client>(server_->BaseUrl());
    const std::string tag = Etag(Fetch());
    Write(R"({"BallSpeed": "7.0"})");
    Reply r;
    // Sleeps 100 times 50 ms, about 5 seconds in all, before giving up; the tag from before the
    // edit yields 304 until the watcher reloads.
    for (int i = 0; i < 100; ++i) {
        r = Fetch(tag);
        if (r.status == 200) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["BallSpeed"], "7.0");
}

TEST(EtagMatchTest, IfNoneMatchForms) {
    const std::string tag = "\"abc\"";
    struct Case {
        const char* header;
        bool match;
    };
    // A weak W/ prefix, a list and a star all match, while a longer tag, missing quotes or an
    // empty header do not.
    for (const Case& c : {Case{"\"abc\"", true}, Case{"W/\"abc\"", true}, Case{"\"x\", \"abc\"", true}, Case{"*", true},
                          Case{"\"abcd\"", false}, Case{"abc", false}, Case{"", false}, Case{"\"x\",\"y\"", false}})
        EXPECT_EQ(server::EtagMatches(c.header, tag), c.match) << c.header;
}

INSTANTIATE_TEST_SUITE_P(Stores, ConfigTest, testing::Values(StoreKind::Sqlite), StoreName);

} // namespace
} // namespace pj::test
