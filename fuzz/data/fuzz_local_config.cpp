// Fuzzes the local configuration document: any text either reads as a flat map of texts or is
// refused with a reason and nothing half-read; a map read once reads the same written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "services/local_config_source.h"
#include "tests/support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pj::LocalConfigSource::Values values{{"stale", "value"}};
    std::string error;
    const bool ok = pj::LocalConfigSource::Parse(text, values, &error);
    Check(ok == error.empty());
    if (!ok) {
        Check(values.empty());
        return 0;
    }
    nlohmann::json back = nlohmann::json::object();
    for (const auto& [k, v] : values) back[k] = v;
    pj::LocalConfigSource::Values again;
    Check(pj::LocalConfigSource::Parse(back.dump(), again, &error));
    Check(again == values);
    return 0;
}
