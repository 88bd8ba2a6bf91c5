// Fuzzes the JSON tree's update body: ParseUpdateBody, the write rules and PlanWrite on
// arbitrary text. Whatever is accepted must flatten to valid leaf paths under the written paths
// and rebuild to the value that was sent (nulls and empty objects dropped).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "server/access_rules.h"
#include "server/tree.h"
#include "tests/support/fuzz_check.h"

namespace {

// What the tree keeps of a value: no nulls, no empty objects.
nlohmann::json Stored(const nlohmann::json& v) {
    if (!v.is_object()) return v;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, child] : v.items()) {
        nlohmann::json kept = Stored(child);
        if (!kept.is_null()) out[k] = std::move(kept);
    }
    return out.empty() ? nlohmann::json(nullptr) : out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pj::server;
    const std::string body(reinterpret_cast<const char*>(data), size);
    TreeLimits limits;
    const ParsedUpdate update = ParseUpdateBody(body, limits);
    if (!update.error.empty()) {
        Check(update.entries.empty());
        return 0;
    }
    const Caller caller{false, "au1", "1001"};
    for (const auto& entry : update.entries) {
        const WriteDecision d = CheckWrite(caller, entry);
        Check(d.status == 0 || d.status == 400 || d.status == 403);
        DecideRead(caller, entry.path);
    }
    std::string error;
    const auto plan = PlanWrite(update.entries, limits, error);
    if (!plan) return 0;
    Check(plan->cleared.size() == update.entries.size());
    std::vector<TreeRow> rows;
    for (const auto& leaf : plan->leaves) {
        std::string pathError;
        const auto parsed = ParsePath(leaf.path, limits, pathError);
        Check(parsed && !parsed->empty());
        bool under = false;
        for (const auto& c : plan->cleared) under |= leaf.path == c || leaf.path.starts_with(c + "/");
        Check(under);
        rows.push_back({leaf.path, leaf.value});
    }
    for (const auto& entry : update.entries) {
        const std::string path = JoinPath(entry.path);
        std::vector<TreeRow> mine;
        for (const auto& r : rows)
            if (r.path == path || r.path.starts_with(path + "/")) mine.push_back(r);
        const nlohmann::json rebuilt = BuildValue(path, mine);
        // Numbers go through their text form; compare the texts so 1e400-like values stay out of it.
        Check(rebuilt.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) ==
              Stored(entry.value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return 0;
}
