// Fuzzes the tuning file reader and the If-None-Match matcher: an accepted file gives a flat
// object of texts whose tag matches itself; the same text always gives the same tag.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "server/remote_config_doc.h"
#include "server/server_log.h"
#include "tests/support/fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pj::server::ServerLog::SetSink([](pj::server::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pj::server;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto snap = ParseConfigDocument(text, error);
    EtagMatches(text, "\"abc\"");
    if (!snap) return 0;
    const auto doc = nlohmann::json::parse(snap->body, nullptr, false);
    Check(doc.is_object());
    for (const auto& [k, v] : doc.items()) Check(v.is_string() && !k.empty());
    Check(EtagMatches(snap->etag, snap->etag));
    Check(ParseConfigDocument(text, error)->etag == snap->etag);
    return 0;
}
