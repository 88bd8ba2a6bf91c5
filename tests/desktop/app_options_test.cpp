// The pondjump command line: every switch, and clear errors for bad values.
#include "app/app_options.h"

#include <gtest/gtest.h>

namespace pj::app {
namespace {

// The tests hand argument lists to ParseOptions and check the AppOptions that comes back: ok with
// its fields filled in, or not ok with an error text naming the trouble. The later steps take that
// parsed result: ResolveFolders rewrites its folders in place, RemoteConfigPath and RemoteDataPath
// turn the remote root into addresses, and CloudFromOptions adds a password from the environment.
// The lists leave out the program name, so the first entry is already a switch. No window or game
// is started.
TEST(AppOptions, SwitchesAreRead) {
    // Switches that take a value are mixed with ones that stand alone, such as --fullscreen before
    // --size. If a lone switch swallowed the next argument, or a value were left unread, a later
    // field would come out wrong.
    const AppOptions o = ParseOptions({"--screenshot",
                                       "out/a.png",
                                       "--after",
                                       "2.5",
                                       "--frames",
                                       "90",
                                       "--fps",
                                       "30",
                                       "--fullscreen",
                                       "--size",
                                       "720x1280",
                                       "--autoplay",
                                       "--song",
                                       "s1.mp3",
                                       "--seed",
                                       "42",
                                       "--theme",
                                       "5",
                                       "--ball",
                                       "7",
                                       "--data",
                                       "/tmp/d",
                                       "--assets",
                                       "/tmp/a",
                                       "--ads",
                                       "silent",
                                       "--banner",
                                       "--analytics-url",
                                       "http://127.0.0.1:9/batch"});
    // This stops the test on a refused list, so the parser's message is shown instead of a row of
    // field mismatches.
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.screenshot, "out/a.png");
    EXPECT_DOUBLE_EQ(o.after, 2.5);
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.fps, 30);
    EXPECT_TRUE(o.fullscreen);
    // The single argument 720x1280 is split at the x into width 720 and height 1280.
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.song, "s1.mp3");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.theme, 5);
    EXPECT_EQ(o.ball, 7);
    EXPECT_EQ(o.dataFolder, "/tmp/d");
    EXPECT_EQ(o.assetsFolder, "/tmp/a");
    EXPECT_EQ(o.ads, "silent");
    EXPECT_TRUE(o.banner);
    EXPECT_EQ(o.analyticsUrl, "http://127.0.0.1:9/batch");
    EXPECT_FALSE(o.headless);
    // An empty list is valid and gives the defaults: a 540 by 960 window at 60 frames per second.
    const AppOptions d = ParseOptions({});
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.width, 540);
    EXPECT_EQ(d.height, 960);
    EXPECT_EQ(d.fps, 60);
    // --headless needs its own call because it is refused together with the --screenshot used in
    // the long list above.
    EXPECT_TRUE(ParseOptions({"--headless"}).headless);
}

TEST(AppOptions, BadInputSaysWhat) {
    // The rows cover a missing value, text that is no number, numbers out of range and switches
    // that exclude each other. Some would pass a careless parser: 60x starts with a valid number,
    // nan is accepted by the standard floating-point conversions, and 10x10 has the right form but
    // is still refused as a size.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--fps"}, "--fps"},
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "60x"}, "--fps"},
        {{"--frames", "-3"}, "--frames"},
        {{"--after", "soon"}, "--after"},
        {{"--after", "nan"}, "--after"},
        {{"--size", "540"}, "--size"},
        {{"--size", "10x10"}, "--size"},
        {{"--screenshot"}, "--screenshot"},
        {{"--seed", "-1"}, "--seed"},
        {{"--theme", "8"}, "--theme"},
        {{"--ball", "-1"}, "--ball"},
        {{"--ball", "frog"}, "--ball"},
        {{"--warp"}, "unknown option '--warp'"},
        {{"--ads", "later"}, "--ads needs watch"},
        {{"--ads"}, "--ads needs"},
        {{"--analytics-url", "file:///etc/passwd"}, "--analytics-url needs an http"},
        {{"--headless", "--screenshot", "a.png"}, "cannot be combined"},
        {{"--backend", "ftp://host"}, "--backend needs an http"},
        {{"--backend"}, "--backend needs"},
        {{"--account"}, "--account needs"},
        {{"--offline", "--backend", "http://h:1"}, "cannot be combined"},
    };
    for (const auto& c : cases) {
        const AppOptions o = ParseOptions(c.args);
        // The first argument labels a failure, so every row needs at least one.
        EXPECT_FALSE(o.ok) << c.args[0];
        // Only part of the message is compared. Most rows ask just for the switch's name, which
        // leaves the rest of the wording free to change.
        EXPECT_NE(o.error.find(c.says), std::string::npos) << o.error;
    }
}

// Folders are taken from where the game was started, whatever form the user typed them in.
TEST(AppOptions, RelativeFoldersResolveAgainstTheStartFolder) {
    // Relative forms are joined to the start folder and tidied: ../common/assets/ from
    // /home/p/games goes up to /home/p and ends as /home/p/common/assets, without the last slash.
    // Absolute paths ignore the start folder but are tidied too.
    const struct {
        const char* given;
        const char* resolved;
    } cases[] = {
        {"data1", "/home/p/games/data1"}, {"./assets", "/home/p/games/assets"}, {"../common/assets/", "/home/p/common/assets"},
        {"/abs/data", "/abs/data"},       {"/abs/data/./", "/abs/data"},        {".", "/home/p/games"},
    };
    for (const auto& c : cases) {
        AppOptions o = ParseOptions({"--data", c.given, "--assets", c.given});
        ASSERT_TRUE(o.ok) << o.error;
        ResolveFolders(o, "/home/p/games");
        EXPECT_EQ(o.dataFolder, c.resolved) << c.given;
        EXPECT_EQ(o.assetsFolder, c.resolved) << c.given;
    }
    // An option that was not given must stay empty after resolving. Were it treated like ".", it
    // would become the start folder and replace the default location.
    AppOptions none = ParseOptions({});
    ResolveFolders(none, "/home/p/games");
    EXPECT_EQ(none.dataFolder, "") << "no --data keeps the platform's own folder";
    EXPECT_EQ(none.assetsFolder, "");
}

TEST(AppOptions, RemotePointsTheCatalogueAndSongFolderAtAStoreRoot) {
    // A root may end in a slash or not, and the address must have exactly one before
    // songconfig.json either way. Refused are an unsupported scheme, an address with no scheme, a
    // scheme with nothing after it, and an empty value.
    const struct {
        const char* arg;
        bool ok;
        const char* config; // the catalogue address it gives
    } cases[] = {
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080/songconfig.json"},
        {"https://store.example/songs/", true, "https://store.example/songs/songconfig.json"},
        {"file:///srv/store", true, "file:///srv/store/songconfig.json"},
        {"ftp://host/store", false, ""},
        {"127.0.0.1:8080", false, ""},
        {"http://", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        const AppOptions o = ParseOptions({"--remote", c.arg});
        EXPECT_EQ(o.ok, c.ok) << o.error;
        if (!c.ok) {
            EXPECT_NE(o.error.find("--remote"), std::string::npos) << o.error;
            // A refused row has no address to compare, so it ends once the error is seen to name
            // the switch.
            continue;
        }
        EXPECT_EQ(RemoteConfigPath(o.remote), c.config);
        EXPECT_EQ(RemoteDataPath(o.remote) + "/songconfig.json", c.config) << "songs sit beside the catalogue";
    }
    EXPECT_FALSE(ParseOptions({"--remote"}).ok);
    EXPECT_EQ(RemoteConfigPath(""), "") << "no switch: the scene's own store";
}

TEST(AppOptions, LanguageAndScreenNeedAName) {
    const AppOptions o = ParseOptions({"--language", "Arabic", "--screen", "Home.Settings"});
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.language, "Arabic");
    EXPECT_EQ(o.screen, "Home.Settings");
    EXPECT_FALSE(ParseOptions({"--language"}).ok);
    // An empty name is refused just like a missing one, so a script passing an unset variable gets
    // an error.
    EXPECT_FALSE(ParseOptions({"--screen", ""}).ok);
}

} // namespace
} // namespace pj::app

namespace pj::app {
// The password variable belongs to the whole process, so it is cleared first, in case the shell
// running the tests has one set, and again once it has been read. The switches carry the address
// and the account but not the password.
TEST(AppOptions, TheBackendIsInProcessUnlessNamedAndThePasswordComesFromTheEnvironment) {
    ::unsetenv("PONDJUMP_PASSWORD");
    CloudOptionsText c = CloudFromOptions(ParseOptions({}));
    // Enabled with an empty address is the in-process backend; --offline is what turns the cloud
    // off, so the address alone does not tell the two apart.
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.backendUrl, "");
    EXPECT_FALSE(CloudFromOptions(ParseOptions({"--offline"})).enabled);
    ::setenv("PONDJUMP_PASSWORD", "ana-demo-password", 1);
    c = CloudFromOptions(ParseOptions({"--backend", "https://cloud.example:8443", "--account", "ana"}));
    ::unsetenv("PONDJUMP_PASSWORD");
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.backendUrl, "https://cloud.example:8443");
    EXPECT_EQ(c.account, "ana");
    // The variable is already gone here, so the result has to hold the text itself and not look it
    // up later.
    EXPECT_EQ(c.password, "ana-demo-password");
}
} // namespace pj::app
