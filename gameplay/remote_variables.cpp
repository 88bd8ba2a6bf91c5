// RemoteVariables: three-step resolution (persisted -> remote -> write back) and the refresh.
#include "gameplay/remote_variables.h"

#include <cerrno>
#include <cstdlib>

#include "engine/log.h"
#include "engine/prefs.h"
#include "services/ads_manager.h"
#include "services/remote_config.h"

namespace pj {

// Fills one process-wide set of tuning values and keeps it current. Awake subscribes to remote
// config once and starts a one-second fallback; whichever fires first runs HandleRemoteUpdate,
// which resolves the table entry by entry and then sets loaded. Later remote updates run the same
// refresh again.
RemoteVariables::Values& RemoteVariables::Current() {
    static Values values;
    return values;
}

void RemoteVariables::ResetForTests() { Current() = Values{}; }

void RemoteVariables::Awake() {
    // A later store in the same process leaves the filled values and the subscription alone.
    if (Current().loaded) return;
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

Routine RemoteVariables::ForcedRefresh() {
    // Gives remote config a second to report first, in real time so that a frozen time scale can't
    // hold it up.
    co_await Wait::Realtime(1.0f);
    if (!Current().loaded) HandleRemoteUpdate();
}

// The stored value serves as the default for the remote lookup, and the result is stored again.
// With 4.5 built in and 5 stored, a remote 6 returns 6 and keeps it for the next start. The
// built-in value counts only while nothing is stored, so changing it doesn't reach devices that
// have already run a refresh.
float RemoteVariables::UpdateFloat(std::string_view key, float def) {
    Prefs& prefs = Prefs::instance();
    float v = prefs.GetFloat(key, def);
    v = RemoteConfig::instance().GetFloat(key, v);
    prefs.SetFloat(key, v);
    return v;
}

int RemoteVariables::UpdateInt(std::string_view key, int def) {
    Prefs& prefs = Prefs::instance();
    int v = prefs.GetInt(key, def);
    v = RemoteConfig::instance().GetInt(key, v);
    prefs.SetInt(key, v);
    return v;
}

std::string RemoteVariables::UpdateString(std::string_view key, std::string_view def) {
    Prefs& prefs = Prefs::instance();
    std::string v = prefs.GetString(key, def);
    v = RemoteConfig::instance().GetString(key, v);
    prefs.SetString(key, v);
    return v;
}

// Accepts one whole integer with spaces or tabs around it: " 12 " passes, while "", "1.5" and
// "12a" fail.
static bool ParseInt32(std::string_view part, long& out) {
    std::string s(part);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    // The explicit bounds matter where long has 64 bits, since strtol then reports no overflow for
    // values beyond 32 bits.
    if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (end != s.c_str() + s.size()) return false; // a NUL inside the text ends it for strtol only
    out = v;
    return true;
}

// "1:2" gives 1 and 2, and "1:2:9" gives the same because text after a second colon is ignored.
// "1" and "1:" fail, and out is left untouched.
bool RemoteVariables::ParsePair(std::string_view text, FloatPair& out) {
    size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) return false;
    size_t c2 = text.find(':', c1 + 1);
    std::string_view a = text.substr(0, c1);
    std::string_view b = text.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
    long ia = 0, ib = 0;
    if (!ParseInt32(a, ia) || !ParseInt32(b, ib)) return false;
    out = {static_cast<float>(ia), static_cast<float>(ib)};
    return true;
}

FloatPair RemoteVariables::UpdateStringFloat2(std::string_view key, std::string_view def) {
    // Remember the last good value first: a malformed remote text must not erase it.
    std::string before = Prefs::instance().GetString(key, def);
    // This already stores the remote text, good or bad, so a failed parse has to write the
    // fallback over it.
    std::string s = UpdateString(key, def);
    FloatPair pair{};
    if (ParsePair(s, pair)) return pair;
    Log::Error("Pondjump RemoteVariables.UpdateStringFloat2 ex: " + std::string(key) + " is not two integers around a colon: \"" + s + "\"");
    // If "1:3" was stored and "1-3" arrives, the result is 1 and 3 and "1:3" is stored again; the
    // default steps in only when the earlier text is malformed too.
    std::string fallback = ParsePair(before, pair) ? before : std::string(def);
    if (!ParsePair(fallback, pair)) pair = {0.0f, 0.0f};
    Prefs::instance().SetString(key, fallback);
    return pair;
}

void RemoteVariables::HandleRemoteUpdate() {
    Values& v = Current();
#define PJ_RV_RESOLVE_F(name, key) v.name = UpdateFloat(key, Default##name);
#define PJ_RV_RESOLVE_I(name, key) v.name = UpdateInt(key, Default##name);
#define PJ_RV_RESOLVE_S(name, key) v.name = UpdateString(key, Default##name);  // the static defaults
#define PJ_RV_RESOLVE_P(name, key) v.name = UpdateStringFloat2(key, Default##name);
#define PJ_RV_RESOLVE_B(name, key) v.name = UpdateInt(key, Default##name) == 1;
// The kind letter is pasted into the macro name, so a B row such as EnablePokkt expands to an
// UpdateInt call compared with 1. A new kind in the table needs its own resolve macro here.
#define PJ_RV_RESOLVE(kind, name, key, def) PJ_RV_RESOLVE_##kind(name, key)
    PJ_REMOTE_VARIABLES(PJ_RV_RESOLVE)
#undef PJ_RV_RESOLVE
    v.ConfigPath = DefaultConfigPath;
    v.DataPath = DefaultDataPath;
    v.ActiveBanner = UpdateInt("ActiveBanner", DefaultActiveBanner);
    AdsManager::SetAllowBanner(v.ActiveBanner == 1);
    v.loaded = true;
}

} // namespace pj
