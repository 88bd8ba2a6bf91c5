// A stored theme order holding things that are no theme ("9,x,,-1" from a damaged or edited
// settings file): only real theme numbers serve, and with none left a new order is drawn, so
// every song still opens a play scene that exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

TEST(ThemeOrder, StoredEntriesThatAreNoThemeAreDropped) {
    RemoteVariables::ResetForTests();
    RemoteConfig::instance().ResetForTests();
    Prefs::Close();
    HeadlessBackend hb;
    auto* conf = GameObject::Create("Configuration")->AddComponent<Configuration>();
    auto* core = GameObject::Create("CoreData")->AddComponent<CoreData>();
    hb.StepFrames(2);
    ASSERT_EQ(conf->totalThemes, 8);
    const struct {
        const char* stored;
        std::vector<int> order; // empty: a new permutation of every theme
        bool logged;
    } cases[] = {
        {"1,0", {1, 0}, false}, {"7,0,3", {7, 0, 3}, false}, {"9,x,,-1", {}, true},        {"3,8,5", {3, 5}, true},
        {"2, 4", {2}, true},    {"3x,4", {4}, true},         {"99999999999,6", {6}, true}, {",", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        core->themeArray.clear();
        Prefs::Current().SetString("ThemeArray", c.stored);
        LogCapture log;
        const std::vector<int> order = core->GetThemeArray();
        EXPECT_EQ(log.Contains("not theme numbers in \"ThemeArray\""), c.logged);
        if (!c.order.empty()) {
            EXPECT_EQ(order, c.order);
            continue;
        }
        ASSERT_EQ(order.size(), 8u);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        const std::string rewritten = Prefs::Current().GetString("ThemeArray");
        EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), ','), 7) << "the new order is stored: " << rewritten;
        for (const std::string song : {"a.mp3", "b.mp3"}) {
            const int theme = CoreData::GetSelectedTheme(song);
            EXPECT_TRUE(theme >= 0 && theme < 8) << song << " plays in theme " << theme;
        }
    }
}

} // namespace
} // namespace pj
