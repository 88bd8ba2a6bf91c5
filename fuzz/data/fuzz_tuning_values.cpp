// Fuzzes the parsing of remote tuning values: RemoteVariables::ParsePair ("min:max" of two
// integers) against a small reference reading, the typed reads of RemoteConfig, and the
// resolution of a pair value with a persisted fallback, bare and within a range. Input: remote
// text, then optionally a 0xFF byte and the persisted text. Deliberately an in-memory settings store: no disk per input.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/prefs.h"
#include "tuning/remote_variables.h"
#include "tuning/remote_config.h"
#include "tests/support/fuzz_check.h"

namespace {

// One side of a pair: blanks, an optional sign, base-10 digits, blanks; within 32 bits.
// Leading blanks may be any white space (strtol skips them), trailing ones only space and tab.
std::optional<long long> ReferenceInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    size_t digits = 0;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v <= (1LL << 40)) v = v * 10 + (s[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i != s.size()) return std::nullopt;
    if (neg) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return v;
}

std::optional<pj::FloatPair> ReferencePair(std::string_view text) {
    const size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) return std::nullopt;
    const size_t c2 = text.find(':', c1 + 1);
    auto a = ReferenceInt(text.substr(0, c1));
    auto b = ReferenceInt(text.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1));
    if (!a || !b) return std::nullopt;
    return pj::FloatPair{static_cast<float>(*a), static_cast<float>(*b)};
}

bool SamePair(const pj::FloatPair& x, const pj::FloatPair& y) { return x[0] == y[0] && x[1] == y[1]; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::Log::SetSink([](pj::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t sep = all.find('\xff');
    const std::string remote(all.substr(0, sep));
    const std::optional<std::string> persisted =
        sep == std::string_view::npos ? std::nullopt : std::optional<std::string>(all.substr(sep + 1));

    // The pair reader agrees with the reference on every text.
    pj::FloatPair got{-1.0f, -1.0f};
    const bool ok = pj::RemoteVariables::ParsePair(remote, got);
    const auto want = ReferencePair(remote);
    Check(ok == want.has_value());
    if (ok) Check(SamePair(got, *want));

    // Typed reads give the fallback or a value that is really in the text.
    auto& config = pj::RemoteConfig::instance();
    config.Clear();
    config.SetValues({{"Distance_MinMax1", remote}, {"BallSpeed", remote}, {"Block_Total", remote}});
    const int i = config.GetInt("Block_Total", 5);
    if (auto ref = ReferenceInt(remote); ref && remote.find_first_of(" \t", remote.size() - 1) == std::string::npos)
        Check(i == *ref);
    (void)config.GetFloat("BallSpeed", 4.5f);
    Check(config.GetString("BallSpeed", "") == remote);

    // Resolution of a pair: the value in use is always what the store now holds, and it parses.
    pj::Prefs& prefs = pj::Prefs::Current();
    prefs.DeleteAll();
    if (persisted) prefs.SetString("Distance_MinMax1", *persisted);
    const pj::FloatPair used = pj::RemoteVariables::UpdateStringFloat2("Distance_MinMax1", "1:2");
    pj::FloatPair stored{};
    Check(pj::RemoteVariables::ParsePair(prefs.GetString("Distance_MinMax1"), stored) && SamePair(stored, used));
    if (want) Check(SamePair(used, *want));

    // With a range, the pair in use lies in it, minimum first, and the store holds that pair.
    const pj::FloatPair ranged = pj::RemoteVariables::UpdateStringFloat2("Distance_MinMax1", "1:2", 0, 20);
    Check(ranged[0] >= 0 && ranged[0] <= ranged[1] && ranged[1] <= 20);
    Check(pj::RemoteVariables::ParsePair(prefs.GetString("Distance_MinMax1"), stored) && SamePair(stored, ranged));
    if (want && (*want)[0] >= 0 && (*want)[0] <= (*want)[1] && (*want)[1] <= 20) Check(SamePair(ranged, *want));

    // Plain numbers go through the store and back unchanged.
    Check(pj::RemoteVariables::UpdateInt("Block_Total", 5) == i && prefs.GetInt("Block_Total") == i);
    const float f = pj::RemoteVariables::UpdateFloat("BallSpeed", 4.5f);
    if (!std::isnan(f)) Check(prefs.GetFloat("BallSpeed") == f);
    return 0;
}
