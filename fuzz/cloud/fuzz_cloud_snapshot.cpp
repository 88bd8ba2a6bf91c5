// Fuzzes the reading of a tree answer: any bytes become a snapshot or a clear error; every
// node's text and 32-bit reading, child look-ups by path, and board tops never crash.
#include "services/cloud/cloud_database.h"
#include "services/cloud/data_snapshot.h"
#include "services/cloud/remote_config_client.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Walk(const pj::DataSnapshot& s, int depth) {
    (void)s.Text();
    (void)s.Int32();
    if (depth > 80) __builtin_trap(); // the parser caps nesting well below this
    for (const pj::DataSnapshot& c : s.Children()) {
        // Every child is found by its own key (a key with "/" in it, which the tree never
        // stores, is only reachable by walking).
        const bool plain = !c.Key().empty() && c.Key().find('/') == std::string::npos;
        if (plain && s.Child(c.Key()) != &c) __builtin_trap();
        Walk(c, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pj::DataSnapshot s;
    std::string error;
    if (pj::ParseSnapshot("k", text, s, error)) {
        Walk(s, 0);
        (void)s.Child("score/Total");
        (void)s.Child("a/b/c/d");
    } else if (error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    nlohmann::json body = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::vector<pj::CloudDatabase::BoardEntry> top;
    (void)pj::ParseBoardTop(body, top, error);
    pj::RemoteConfigClient::Values values;
    (void)pj::ParseTuningDocument(text, values, error);
    return 0;
}
