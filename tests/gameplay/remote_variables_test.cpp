// Tuning values: defaults, persistence, remote precedence, float pairs, the one-time refresh.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "tuning/remote_config.h"
#include "tests/gameplay/game_fixture.h"

namespace pj {
namespace {

// The tuning values and the remote configuration are shared statics, so both are reset before the
// new backend starts. Normally the settings store is closed too. With keepPrefs it is left as the
// previous World filled it, which is how a test plays a second start of the game with the same
// saved settings.
struct World {
    std::unique_ptr<HeadlessBackend> hb;
    explicit World(bool keepPrefs = false) {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        if (!keepPrefs) Prefs::Close();
        hb = std::make_unique<HeadlessBackend>();
    }
    // The pair default is changed after the component is added and still counts, because a refresh
    // waits for the delay or for remote values. Callers use the same gap to change other defaults.
    RemoteVariables* Store() {
        auto* rv = GameObject::Create("RemoteVariables")->AddComponent<RemoteVariables>();
        rv->DefaultDistance_MinMax2 = "1:3";
        return rv;
    }
};

TEST(RemoteVariables, FirstStartWithoutNetworkFillsDefaultsAfterOneSecond) {
    World w;
    w.Store();
    w.hb->StepFor(0.5);
    EXPECT_FALSE(RemoteVariables::loaded());
    EXPECT_EQ(RemoteVariables::BallSpeed(), 0.0f) << "values are zero before the first refresh";
    // 0.5 s and 0.6 s make 1.1 s, a little past the one-second wait.
    w.hb->StepFor(0.6);
    ASSERT_TRUE(RemoteVariables::loaded());
    EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 4.5f);
    EXPECT_EQ(RemoteVariables::UpSpeedScore(), 30);
    EXPECT_EQ(RemoteVariables::DataVersion(), "4.0");
    EXPECT_EQ(RemoteVariables::Distance_MinMax2(), (FloatPair{1, 3}));
    Prefs& p = Prefs::Current();
    // Defaults are written to the store as well as used. Stored keys can differ from accessor
    // names: UpSpeedScore() reads "UpSpeedFromScore".
    for (const char* key :
         {"BallSpeed", "FixLatency_Superpowered", "UpSpeedFromScore", "ContinueMax", "PriceBall", "DefaultThemeNew",
          "RateAtPlayCount", "DataVersion", "Distance_MinMax4", "ActiveBanner", "EnablePokkt", "BurstMarketing", "RateAtScore"})
        EXPECT_TRUE(p.HasKey(key)) << key;
}

TEST(RemoteVariables, RemoteWinsThenPersistsForOfflineStarts) {
    {
        World w;
        w.Store();
        // Remote values refresh at once, with no time stepped. The third part of "2:5:9" is
        // dropped, which leaves {2, 5}.
        RemoteConfig::instance().SetValues({{"BallSpeed", "6.5"}, {"UpSpeedFromScore", "12"}, {"Distance_MinMax2", "2:5:9"}});
        EXPECT_TRUE(RemoteVariables::loaded());
        EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 6.5f);
        EXPECT_EQ(RemoteVariables::Distance_MinMax2(), (FloatPair{2, 5}));
    }
    // The first World is gone and the statics are reset again, so 6.5 and 12 can come back only
    // through the settings store.
    World later(true); // same settings store, no remote answer this time
    later.Store();
    later.hb->StepFor(1.1);
    EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 6.5f);
    EXPECT_EQ(RemoteVariables::UpSpeedScore(), 12);
}

TEST(RemoteVariables, PersistedDefaultBeatsANewBuiltInDefault) {
    {
        World w;
        w.Store();
        w.hb->StepFor(1.1);
    }
    World later(true);
    auto* rv = later.Store();
    // The first start already stored 4.5, and a stored value wins over the component's default, so
    // 9.0 is not used.
    rv->DefaultBallSpeed = 9.0f;
    later.hb->StepFor(1.1);
    EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 4.5f);
}

TEST(RemoteVariables, PairParsing) {
    struct Case {
        const char* text;
        bool ok;
        FloatPair v;
    } cases[] = {
        {"3:6", true, {3, 6}}, {"2:5:9", true, {2, 5}},      {"-2:4", true, {-2, 4}}, {" 1 : 2", true, {1, 2}},
        {"2", false, {}},      {"a:b", false, {}},           {"2.5:3", false, {}},    {"", false, {}},
        {"2:", false, {}},     {"99999999999:1", false, {}}, {"1:2x", false, {}},
    };
    for (const Case& c : cases) {
        FloatPair out{};
        // A pair is two whole numbers around a colon. A sign, leading spaces and a third part are
        // accepted; a fraction, a missing half, trailing letters or a number too large for an int
        // are refused. What a refused text leaves in `out` is not checked.
        EXPECT_EQ(RemoteVariables::ParsePair(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.v) << c.text;
        }
    }
}

TEST(RemoteVariables, MalformedRemotePairKeepsTheLastGoodValueAndStillLoads) {
    World w;
    w.Store();
    RemoteConfig::instance().SetValues({{"Distance_MinMax3", "4:7"}});
    ASSERT_EQ(RemoteVariables::Distance_MinMax3(), (FloatPair{4, 7}));
    // Capturing starts after the good refresh, so the logged line must come from the malformed
    // values below.
    LogCapture cap;
    RemoteConfig::instance().SetValues({{"Distance_MinMax3", "wide"}, {"Distance_MinMax1", "1;2"}});
    EXPECT_TRUE(RemoteVariables::loaded());
    EXPECT_EQ(RemoteVariables::Distance_MinMax3(), (FloatPair{4, 7}));
    EXPECT_EQ(RemoteVariables::Distance_MinMax1(), (FloatPair{1, 2})); // never good before: the default
    // The bad text must not reach the store either, or the next offline start would read it.
    EXPECT_EQ(Prefs::Current().GetString("Distance_MinMax3"), "4:7");
    EXPECT_TRUE(cap.Contains("Pondjump RemoteVariables.UpdateStringFloat2 ex:"));
}

TEST(RemoteVariables, ASecondStoreNeitherSubscribesNorRefreshesAgain) {
    World w;
    w.Store();
    w.hb->StepFor(1.1);
    ASSERT_TRUE(RemoteVariables::loaded());
    Prefs::Current().SetFloat("BallSpeed", 7.0f); // a refresh would pick this up
    w.Store();
    w.hb->StepFor(1.1);
    EXPECT_FLOAT_EQ(RemoteVariables::BallSpeed(), 4.5f);
    // The second store did not take over or break the first one's subscription, so a remote change
    // still arrives.
    RemoteConfig::instance().SetValues({{"JumpHeight", "6"}});
    EXPECT_FLOAT_EQ(RemoteVariables::JumpHeight(), 6.0f); // one subscription, still working
}

// Typed remote reads: anything but a whole, finite number falls back, embedded NULs included.
TEST(RemoteVariables, RemoteNumbersMustBeWholeAndFinite) {
    using namespace std::string_literals;
    // The text is a std::string because a C string would end at the first NUL and turn "5\0junk"
    // into a plain "5". Int and float results are listed apart: "99999999999" overflows an int but
    // is a finite float, while "1e39" is beyond the float range.
    struct Case {
        std::string text;
        bool intOk;
        int i;
        bool floatOk;
        float f;
    } cases[] = {
        {"5", true, 5, true, 5.0f},        {"-2.5", false, 0, true, -2.5f}, {"5\0junk"s, false, 0, false, 0},
        {"5\0"s, false, 0, false, 0},      {"nan", false, 0, false, 0},     {"inf", false, 0, false, 0},
        {"-infinity", false, 0, false, 0}, {"1e39", false, 0, false, 0},    {"99999999999", false, 0, true, 99999999999.0f},
        {"", false, 0, false, 0},          {"7x", false, 0, false, 0},
    };
    RemoteConfig& config = RemoteConfig::instance();
    for (const Case& c : cases) {
        config.ResetForTests();
        config.SetValues({{"Value", c.text}});
        // -77 is not the value of a case, so getting it back shows that the fallback was used.
        EXPECT_EQ(config.GetInt("Value", -77), c.intOk ? c.i : -77) << c.text;
        EXPECT_EQ(config.GetFloat("Value", -77.0f), c.floatOk ? c.f : -77.0f) << c.text;
    }
    // The configuration outlives this test, so "Value" is cleared for the ones that follow.
    config.ResetForTests();
}

} // namespace
} // namespace pj
