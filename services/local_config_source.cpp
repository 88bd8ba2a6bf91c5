// LocalConfigSource: parse a flat object and answer.
#include "services/local_config_source.h"

#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/log.h"
#include "tuning/remote_config.h"

namespace pj {

// Turns a flat JSON object into a map of texts and hands it to RemoteConfig. Answer reads the file
// and passes its text through Parse, then delivers the map whatever happened, so a missing or bad
// file delivers an empty one. Parse empties its output at the start and again on failure, so
// values read before a bad entry are not kept.
bool LocalConfigSource::Parse(std::string_view json, Values& out, std::string* error) {
    out.clear();
    auto fail = [&](const std::string& why) {
        out.clear();
        if (error) *error = why;
        return false;
    };
    // The final false turns exceptions off: bad input comes back as a discarded value, tested
    // next.
    nlohmann::json j = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail("not an object of keys and values");
    for (const auto& [key, value] : j.items()) {
        if (value.is_string()) out[key] = value.get<std::string>();
        else if (value.is_boolean()) out[key] = value.get<bool>() ? "1" : "0";
        else if (value.is_number_integer()) out[key] = std::to_string(value.get<long long>());
        else if (value.is_number()) {
            std::ostringstream s;
            // The classic locale keeps the decimal point whatever the global locale is: 0.5
            // becomes "0.5", not "0,5".
            s.imbue(std::locale::classic());
            s << value.get<double>();
            out[key] = s.str();
        } else return fail("the value of \"" + key + "\" is not a text, number or boolean");
    }
    return true;
}

void LocalConfigSource::Answer(const std::string& path) {
    Values values;
    if (auto text = FileSystem::ReadAllText(path)) {
        std::string error;
        if (!Parse(*text, values, &error)) Log::Warn("Pondjump LocalConfigSource: " + path + ": " + error + "; no values");
    }
    RemoteConfig::instance().SetValues(std::move(values));
}

} // namespace pj
