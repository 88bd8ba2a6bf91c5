// RemoteVariables: the tuning values. Each has a remote key and a built-in default; a refresh
// resolves every value as remote, else last received (persisted), else built-in, writes it
// back to Prefs and makes it the current value. Readers never fetch; they read what the last
// refresh left (zero/false/empty before the first). A value outside its range in the table
// (tuning/remote_variables_table.h) takes the built-in default, logged, and the default is
// what gets stored. Deliberately no fetching of its own: the remote service (RemoteConfig)
// delivers values and raises the update notice.
#pragma once

#include <array>
#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "tuning/remote_variables_table.h"

namespace pj {

using FloatPair = std::array<float, 2>;

class RemoteVariables : public Component {
public:
    static constexpr const char* DefaultDataVersion = "4.0";
    static constexpr const char* DefaultLanguageVersion = "2.0";
    static constexpr int DefaultActiveBanner = 0;

private:
    // Kind -> C++ type of the current value and of the default field.
#define PJ_RV_VALUE_F float
#define PJ_RV_VALUE_I int
#define PJ_RV_VALUE_S std::string
#define PJ_RV_VALUE_P FloatPair
#define PJ_RV_VALUE_B bool
#define PJ_RV_DEFAULT_F float
#define PJ_RV_DEFAULT_I int
#define PJ_RV_DEFAULT_S std::string
#define PJ_RV_DEFAULT_P std::string
#define PJ_RV_DEFAULT_B int

    struct Values {
#define PJ_RV_FIELD(kind, name, key, def, lo, hi) PJ_RV_VALUE_##kind name{};
        PJ_REMOTE_VARIABLES(PJ_RV_FIELD)
#undef PJ_RV_FIELD
        std::string ConfigPath;
        std::string DataPath;
        int ActiveBanner = 0;
        bool loaded = false;
        bool subscribed = false;
    };
    static Values& Current();

public:
    // Per-object defaults (`Default` + property name); the scene may set them before Awake.
    // The two versions take the process-wide defaults above instead of a field.
#define PJ_RV_DEFAULT_FIELD_F(name, def) float Default##name = def;
#define PJ_RV_DEFAULT_FIELD_I(name, def) int Default##name = def;
#define PJ_RV_DEFAULT_FIELD_S(name, def)
#define PJ_RV_DEFAULT_FIELD_P(name, def) std::string Default##name = def;
#define PJ_RV_DEFAULT_FIELD_B(name, def) int Default##name = def;
#define PJ_RV_DEFAULT_FIELD(kind, name, key, def, lo, hi) PJ_RV_DEFAULT_FIELD_##kind(name, def)
    PJ_REMOTE_VARIABLES(PJ_RV_DEFAULT_FIELD)
#undef PJ_RV_DEFAULT_FIELD
    std::string DefaultConfigPath;
    std::string DefaultDataPath;

    // Process-wide current values, read-only to everyone else.
#define PJ_RV_GETTER(kind, name, key, def, lo, hi)                                                                               \
    static const PJ_RV_VALUE_##kind& name() { return Current().name; }
    PJ_REMOTE_VARIABLES(PJ_RV_GETTER)
#undef PJ_RV_GETTER
    static const std::string& ConfigPath() { return Current().ConfigPath; }
    static const std::string& DataPath() { return Current().DataPath; }
    static int ActiveBanner() { return Current().ActiveBanner; }
    static bool loaded() { return Current().loaded; }

    void Awake() override;

    // A refresh: resolve every value in table order, raise OnRefresh, then set `loaded`.
    void HandleRemoteUpdate();
    // Raised by every refresh once the values are resolved (the ad controller reads
    // ActiveBanner there); starts with one empty handler.
    static Event<>& OnRefresh();

    static float UpdateFloat(std::string_view key, float def);
    static int UpdateInt(std::string_view key, int def);
    static std::string UpdateString(std::string_view key, std::string_view def);
    // The pair "a:b" as {a, b}. A text that is not two integers around a colon, or (with a
    // range) not lowest <= a <= b <= highest, is logged and replaced by the last good persisted
    // pair, else by `def` (which must itself be good).
    static FloatPair UpdateStringFloat2(std::string_view key, std::string_view def, int lowest = INT_MIN, int highest = INT_MAX);
    // Parses "a:b[:...]" of two base-10 32-bit integers; false when it is not that.
    static bool ParsePair(std::string_view text, FloatPair& out);

    // One row of the tuning table, for tools, docs checks and tests. Kind is 'F', 'I', 'S',
    // 'P' or 'B'; a text's default is in `text`, every other default in `number`.
    struct TableRow {
        char kind;
        const char* property;
        const char* key;
        double number;
        const char* text;
        double lowest, highest;
    };
    static std::span<const TableRow> Table();
    // Whether a resolved value may be used: finite and inside [lowest, highest] (NaN never is).
    static bool InRange(double value, double lowest, double highest) { return value >= lowest && value <= highest; }
    // A version text: 1 to 16 characters, numbers joined by single dots ("4.0", "12").
    static bool IsVersionText(std::string_view text);

    // Tests that rebuild the world in one process start from an unfilled store.
    static void ResetForTests();

private:
    Routine ForcedRefresh();
};

} // namespace pj
