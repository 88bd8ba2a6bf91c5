// Tuning values out of range, cached or remote: each takes its built-in default with a log line,
// and the default is what gets stored; values at the very edge of a range are kept. The range
// table in docs/tuning.md is the one the code uses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "platform/headless/headless_backend.h"
#include "tuning/remote_config.h"

namespace pj {
namespace {

struct Refresh {
    std::unique_ptr<HeadlessBackend> hb;
    Refresh() {
        RemoteVariables::ResetForTests();
        RemoteConfig::instance().ResetForTests();
        Prefs::Close();
        hb = std::make_unique<HeadlessBackend>();
        GameObject::Create("RemoteVariables")->AddComponent<RemoteVariables>();
    }
    // One refresh with these remote texts (none: the cached values alone, after the delay).
    void Run(std::map<std::string, std::string, std::less<>> remote = {}) {
        if (remote.empty()) hb->StepFor(1.1);
        else RemoteConfig::instance().SetValues(std::move(remote));
        ASSERT_TRUE(RemoteVariables::loaded());
    }
};

const RemoteVariables::TableRow& Row(std::string_view key) {
    for (const auto& r : RemoteVariables::Table())
        if (r.key == key) return r;
    ADD_FAILURE() << "no tuning key " << key;
    return RemoteVariables::Table().front();
}

// Whole numbers in full ("1000000"), others as a float prints ("0.05").
std::string Num(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    std::ostringstream out;
    out << static_cast<float>(v);
    return out.str();
}

// The values a refresh left, by key, as text ("4.5", "1:2", "4.0").
std::string Current(std::string_view key) {
    std::ostringstream out;
#define PJ_RV_SHOW_F(name) out << Num(RemoteVariables::name());
#define PJ_RV_SHOW_I(name) out << RemoteVariables::name();
#define PJ_RV_SHOW_B(name) out << (RemoteVariables::name() ? 1 : 0);
#define PJ_RV_SHOW_S(name) out << RemoteVariables::name();
#define PJ_RV_SHOW_P(name) out << RemoteVariables::name()[0] << ":" << RemoteVariables::name()[1];
#define PJ_RV_SHOW(kind, name, k, def, lo, hi)                                                                                   \
    if (key == k) {                                                                                                              \
        PJ_RV_SHOW_##kind(name) return out.str();                                                                                \
    }
    PJ_REMOTE_VARIABLES(PJ_RV_SHOW)
#undef PJ_RV_SHOW
    return "?";
}

std::string DefaultText(const RemoteVariables::TableRow& r) {
    if (r.kind == 'S' || r.kind == 'P') return r.text;
    return Num(r.number);
}

// The hostile values the game met, and edges of a few ranges. `cached` puts the value in the
// settings store as a float, int or text (as an earlier version might have); otherwise it comes
// from the remote configuration.
TEST(TuningRanges, ValuesOutsideTheirRangeTakeTheDefault) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* key;
        const char* remote; // nullptr: cached instead
        double cachedNumber;
        const char* cachedText;
        const char* used;
    } cases[] = {
        {"JumpHeight", "0", 0, nullptr, "5"},
        {"JumpHeight", "-1e30", 0, nullptr, "5"},
        {"JumpHeight", nullptr, 0, nullptr, "5"},
        {"JumpHeight", nullptr, -1e30, nullptr, "5"},
        {"BallSpeed", "1e30", 0, nullptr, "4.5"},
        {"BallSpeed", nullptr, inf, nullptr, "4.5"},
        {"BallSpeed", nullptr, -inf, nullptr, "4.5"},
        {"BallSpeed", "30", 0, nullptr, "30"}, // the edges are good values
        {"BallSpeed", "1", 0, nullptr, "1"},
        {"BallSpeed", "0.999", 0, nullptr, "4.5"},
        {"FixLatency_Superpowered", "-0.5", 0, nullptr, "-0.5"},
        {"FixLatency_Superpowered", "0.6", 0, nullptr, "0"},
        {"Block_Total", "0", 0, nullptr, "5"},
        {"Block_Total", "-1", 0, nullptr, "5"},
        {"Block_Total", nullptr, 2147483647, nullptr, "5"},
        {"DiamondsRate", "0", 0, nullptr, "10"},
        {"Distance_Interval", "0", 0, nullptr, "20"},
        {"Block_PerfectTrigger", "0", 0, nullptr, "5"},
        {"DefaultThemeNew", "8", 0, nullptr, "5"},
        {"DefaultThemeNew", "7", 0, nullptr, "7"},
        {"PriceBall", "-20", 0, nullptr, "20"},
        {"UnlockAllSongs", "3", 0, nullptr, "0"},
        {"Distance_MinMax1", "9,x,,-1", 0, nullptr, "1:2"},
        {"Distance_MinMax1", nullptr, 0, "9,x,,-1", "1:2"},
        {"Distance_MinMax2", "5:2", 0, nullptr, "1:3"}, // minimum first
        {"Distance_MinMax3", "-1:3", 0, nullptr, "2:3"},
        {"Distance_MinMax4", "0:21", 0, nullptr, "2:4"},
        {"Distance_MinMax4", "0:20", 0, nullptr, "0:20"},
        {"Distance_MinMax4", "3:3", 0, nullptr, "3:3"},
        {"DataVersion", "", 0, nullptr, "4.0"},
        {"DataVersion", "4.0'; DROP", 0, nullptr, "4.0"},
        {"DataVersion", "4..1", 0, nullptr, "4.0"},
        {"DataVersion", "12.3.1", 0, nullptr, "12.3.1"},
        {"LanguageVersion", nullptr, 0, "", "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.remote ? c.remote : c.cachedText ? c.cachedText : "cached number"));
        Refresh r;
        const RemoteVariables::TableRow& row = Row(c.key);
        Prefs& prefs = Prefs::Current();
        if (!c.remote) {
            if (c.cachedText) prefs.SetString(c.key, c.cachedText);
            else if (row.kind == 'F') prefs.SetFloat(c.key, static_cast<float>(c.cachedNumber));
            else prefs.SetInt(c.key, static_cast<int>(c.cachedNumber));
        }
        LogCapture log;
        r.Run(c.remote ? std::map<std::string, std::string, std::less<>>{{c.key, c.remote}}
                       : std::map<std::string, std::string, std::less<>>{});
        EXPECT_EQ(Current(c.key), c.used);
        const bool tookDefault = std::string(c.used) == DefaultText(row);
        const bool givenTheDefault = (c.remote && std::string(c.remote) == c.used);
        if (tookDefault && !givenTheDefault) {
            EXPECT_TRUE(log.Contains(c.key)) << "a replaced value is logged";
        }
        // What the store holds is the value in use, so a later offline start does not meet it again.
        if (row.kind == 'F') EXPECT_NEAR(prefs.GetFloat(c.key, -99), std::stod(c.used), 1e-6);
        else if (row.kind == 'I' || row.kind == 'B') EXPECT_EQ(std::to_string(prefs.GetInt(c.key, -99)), c.used);
        else EXPECT_EQ(prefs.GetString(c.key), row.kind == 'P' && tookDefault ? row.text : c.used);
    }
}

// Every key: a value just past either end of its range is replaced, the ends themselves are
// kept. Catches a key added to the table whose value skips the check.
TEST(TuningRanges, EveryKeyKeepsItsEdgesAndRefusesBeyond) {
    for (const auto& row : RemoteVariables::Table()) {
        if (row.kind == 'S') continue; // a form, not a range (above)
        SCOPED_TRACE(row.key);
        const bool whole = row.kind != 'F';
        const double step = whole ? 1 : std::max(1e-3, (row.highest - row.lowest) * 1e-3);
        auto text = [&](double lo, double hi) { return row.kind == 'P' ? Num(lo) + ":" + Num(hi) : Num(lo); };
        const struct {
            std::string remote;
            bool kept;
        } probes[] = {
            {text(row.lowest, row.lowest), true},
            {text(row.highest, row.highest), true},
            {text(row.lowest - step, row.lowest), false},
            {text(row.highest + step, row.highest + step), false},
        };
        for (const auto& p : probes) {
            Refresh r;
            r.Run({{row.key, p.remote}});
            std::string used = Current(row.key);
            if (row.kind == 'F') {
                EXPECT_NEAR(std::stod(used), p.kept ? std::stod(p.remote) : row.number, 1e-4) << p.remote;
            } else {
                EXPECT_EQ(used, p.kept ? p.remote : DefaultText(row)) << p.remote;
            }
            if (!p.kept && row.kind != 'P') {
                EXPECT_EQ(Prefs::Current().GetType(row.key) == Prefs::Type::Float ? Prefs::Current().GetFloat(row.key)
                                                                                  : Prefs::Current().GetInt(row.key),
                          row.number)
                    << "the default is stored in place of " << p.remote;
            }
        }
    }
}

// docs/tuning.md carries the same ranges as the table in the code.
TEST(TuningRanges, TheDocumentedTableIsTheOneInUse) {
    std::ifstream in(std::string(PONDJUMP_SOURCE_DIR) + "/docs/tuning.md");
    ASSERT_TRUE(in) << "docs/tuning.md is missing";
    std::map<std::string, std::string> documented; // key -> "lowest .. highest" cell
    for (std::string line; std::getline(in, line);) {
        // | `Property` | "Key" | kind | default | lowest | highest | why |
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '|');) {
            const auto b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
            cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
        }
        if (cells.size() < 7 || cells[2].size() < 2 || cells[2].front() != '"') continue;
        documented[cells[2].substr(1, cells[2].size() - 2)] = cells[5] + " .. " + cells[6];
    }
    for (const auto& row : RemoteVariables::Table()) {
        SCOPED_TRACE(row.key);
        ASSERT_TRUE(documented.count(row.key)) << "add the key to docs/tuning.md";
        if (row.kind == 'S') continue;
        EXPECT_EQ(documented[row.key], Num(row.lowest) + " .. " + Num(row.highest));
    }
}

} // namespace
} // namespace pj
