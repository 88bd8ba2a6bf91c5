// RemoteVariables: three-step resolution (persisted -> remote -> write back) and the refresh.
#include "tuning/remote_variables.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <type_traits>

#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_config.h"

namespace pj {

// Fills one process-wide set of tuning values from remote texts, persisted copies and per-object
// defaults. Awake subscribes to RemoteConfig and starts a one-second timer; whichever fires first
// runs HandleRemoteUpdate, and later remote updates run it again. The refresh expands the table so
// that every entry is merged and persisted by an Update function, then checked, with a stored
// replacement when the result is unusable. OnRefresh is raised after that, just before loaded is
// set.
RemoteVariables::Values& RemoteVariables::Current() {
    static Values values;
    return values;
}

// Clears loaded and subscribed too, so the next Awake subscribes again; listeners of OnRefresh and
// handlers held by RemoteConfig are not touched.
void RemoteVariables::ResetForTests() { Current() = Values{}; }

Event<>& RemoteVariables::OnRefresh() {
    static Event<> e = [] {
        Event<> ev;
        ev.AddListener([] {});
        return ev;
    }();
    return e;
}

void RemoteVariables::Awake() {
    // A later store in the same process leaves the filled values and the subscription alone.
    if (Current().loaded) return;
    // Kept apart from loaded: a second Awake before the first refresh would otherwise add another
    // handler, and each update would then refresh twice.
    if (!Current().subscribed) {
        Current().subscribed = true;
        // The store is long-lived; the Ref only guards a test that tears the world down.
        auto self = Ref<RemoteVariables>(this);
        RemoteConfig::instance().OnUpdate([self]() {
            if (RemoteVariables* rv = self.Get()) rv->HandleRemoteUpdate();
        });
    }
    StartRoutine(ForcedRefresh());
}

// Without a remote update in the first second, the values still get filled from persisted copies
// and defaults. The wait is in real time, and loaded is tested after it because an update may have
// arrived meanwhile.
Routine RemoteVariables::ForcedRefresh() {
    co_await Wait::Realtime(1.0f);
    if (!Current().loaded) HandleRemoteUpdate();
}

// The persisted value, or def without one, is the fallback for the remote read: with def 4.5, 6
// persisted and a remote text "abc", the result is 6. Even def is written back, so changing it
// later does not affect a key already stored.
float RemoteVariables::UpdateFloat(std::string_view key, float def) {
    Prefs& prefs = Prefs::Current();
    float v = prefs.GetFloat(key, def);
    v = RemoteConfig::instance().GetFloat(key, v);
    prefs.SetFloat(key, v);
    return v;
}

int RemoteVariables::UpdateInt(std::string_view key, int def) {
    Prefs& prefs = Prefs::Current();
    int v = prefs.GetInt(key, def);
    v = RemoteConfig::instance().GetInt(key, v);
    prefs.SetInt(key, v);
    return v;
}

// There is no check of form here: a remote text wins even when empty and is persisted at once, so
// callers must validate the result.
std::string RemoteVariables::UpdateString(std::string_view key, std::string_view def) {
    Prefs& prefs = Prefs::Current();
    std::string v = prefs.GetString(key, def);
    v = RemoteConfig::instance().GetString(key, v);
    prefs.SetString(key, v);
    return v;
}

static bool ParseInt32(std::string_view part, long& out) {
    std::string s(part);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it, so a stale error would reject a
    // good number. The range check below is still needed where long has 64 bits.
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (end != s.c_str() + s.size()) return false; // a NUL inside the text ends it for strtol only
    out = v;
    return true;
}

bool RemoteVariables::ParsePair(std::string_view text, FloatPair& out) {
    size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) return false;
    size_t c2 = text.find(':', c1 + 1);
    std::string_view a = text.substr(0, c1);
    // Anything from a second colon on is ignored: "2:4:9" gives a = "2" and b = "4".
    std::string_view b = text.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
    long ia = 0, ib = 0;
    if (!ParseInt32(a, ia) || !ParseInt32(b, ib)) return false;
    out = {static_cast<float>(ia), static_cast<float>(ib)};
    return true;
}

// With range 0 to 20, "1:2" persisted and "3:1" arriving, UpdateString stores "3:1", the check
// fails on 3 <= 1, and "1:2" is stored again and returned as {1, 2}.
FloatPair RemoteVariables::UpdateStringFloat2(std::string_view key, std::string_view def, int lowest, int highest) {
    auto good = [&](const std::string& text, FloatPair& out) {
        if (!ParsePair(text, out)) return false;
        if (lowest == INT_MIN && highest == INT_MAX) return true; // the bare form: any two integers
        return out[0] >= static_cast<float>(lowest) && out[0] <= out[1] && out[1] <= static_cast<float>(highest);
    };
    // Remember the last good value first: a malformed remote text must not erase it.
    std::string before = Prefs::Current().GetString(key, def);
    std::string s = UpdateString(key, def);
    FloatPair pair{};
    if (good(s, pair)) return pair;
    const bool parsed = ParsePair(s, pair);
    Log::Error("Pondjump RemoteVariables.UpdateStringFloat2 ex: " + std::string(key) +
               (parsed ? " is not min:max within " + std::to_string(lowest) + ".." + std::to_string(highest) + ": \""
                       : " is not two integers around a colon: \"") +
               s + "\"");
    std::string fallback = good(before, pair) ? before : std::string(def);
    if (!good(fallback, pair)) pair = {0.0f, 0.0f};
    Prefs::Current().SetString(key, fallback);
    return pair;
}

bool RemoteVariables::IsVersionText(std::string_view text) {
    if (text.empty() || text.size() > 16 || text.front() == '.' || text.back() == '.') return false;
    char previous = 0;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && (c != '.' || previous == '.')) return false;
        previous = c;
    }
    return true;
}

namespace {

std::string Shown(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A resolved value outside its range: say so, store the default in its place and use it.
template <class T>
T Checked(std::string_view key, T value, T def, double lowest, double highest) {
    if (RemoteVariables::InRange(static_cast<double>(value), lowest, highest)) return value;
    Log::Error("Pondjump RemoteVariables.HandleRemoteUpdate ex: " + std::string(key) + " = " + Shown(value) + " is outside " +
               Shown(lowest) + ".." + Shown(highest) + "; using the default " + Shown(def));
    // Overwrites what the Update function has just persisted; otherwise the rejected value would
    // be the fallback of the next refresh.
    if constexpr (std::is_same_v<T, float>) Prefs::Current().SetFloat(key, def);
    else Prefs::Current().SetInt(key, def);
    return def;
}

std::string CheckedVersion(std::string_view key, std::string value, const std::string& def) {
    if (RemoteVariables::IsVersionText(value)) return value;
    Log::Error("Pondjump RemoteVariables.HandleRemoteUpdate ex: " + std::string(key) + " = \"" + value +
               "\" is not a version; using the default " + def);
    Prefs::Current().SetString(key, def);
    return def;
}

// The S and P rows put 0 in number and their default in text. S defaults are class constants named
// in the table, hence the RemoteVariables:: prefix outside the class.
const RemoteVariables::TableRow kTable[] = {
#define PJ_RV_ROW_F(name, key, def, lo, hi) {'F', #name, key, def, nullptr, lo, hi},
#define PJ_RV_ROW_I(name, key, def, lo, hi) {'I', #name, key, def, nullptr, lo, hi},
#define PJ_RV_ROW_B(name, key, def, lo, hi) {'B', #name, key, def, nullptr, lo, hi},
#define PJ_RV_ROW_S(name, key, def, lo, hi) {'S', #name, key, 0, RemoteVariables::def, lo, hi},
#define PJ_RV_ROW_P(name, key, def, lo, hi) {'P', #name, key, 0, def, lo, hi},
#define PJ_RV_ROW(kind, name, key, def, lo, hi) PJ_RV_ROW_##kind(name, key, def, lo, hi)
    PJ_REMOTE_VARIABLES(PJ_RV_ROW)
#undef PJ_RV_ROW
};

} // namespace

std::span<const RemoteVariables::TableRow> RemoteVariables::Table() { return kTable; }

void RemoteVariables::HandleRemoteUpdate() {
    Values& v = Current();
// For BallSpeed this reads DefaultBallSpeed, the object's own field, not the table's literal, so a
// default set by the scene counts here.
#define PJ_RV_RESOLVE_F(name, key, lo, hi) v.name = Checked(key, UpdateFloat(key, Default##name), Default##name, lo, hi);
#define PJ_RV_RESOLVE_I(name, key, lo, hi) v.name = Checked(key, UpdateInt(key, Default##name), Default##name, lo, hi);
#define PJ_RV_RESOLVE_S(name, key, lo, hi) v.name = CheckedVersion(key, UpdateString(key, Default##name), Default##name);
#define PJ_RV_RESOLVE_P(name, key, lo, hi) v.name = UpdateStringFloat2(key, Default##name, lo, hi);
#define PJ_RV_RESOLVE_B(name, key, lo, hi) v.name = Checked(key, UpdateInt(key, Default##name), Default##name, lo, hi) == 1;
#define PJ_RV_RESOLVE(kind, name, key, def, lo, hi) PJ_RV_RESOLVE_##kind(name, key, lo, hi)
    PJ_REMOTE_VARIABLES(PJ_RV_RESOLVE)
#undef PJ_RV_RESOLVE
    v.ConfigPath = DefaultConfigPath;
    v.DataPath = DefaultDataPath;
    v.ActiveBanner = Checked("ActiveBanner", UpdateInt("ActiveBanner", DefaultActiveBanner), DefaultActiveBanner,
                             PJ_REMOTE_ACTIVE_BANNER_RANGE);
    // Must follow the last assignment, as listeners read the new values; during the first refresh
    // they still see loaded() as false.
    OnRefresh().Invoke();
    v.loaded = true;
}

} // namespace pj
