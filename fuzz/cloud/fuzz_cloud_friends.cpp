// Fuzzes the friend-list page reader: any JSON (or not) gives a list and a next path, or an
// error; never a crash, and entries always carry an id.
#include "services/cloud/data_snapshot.h"
#include "services/cloud/identity_client.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!pj::JsonDepthWithin(text, pj::kMaxSnapshotDepth)) return 0; // the client refuses these first
    nlohmann::json body = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::vector<pj::SocialFriend> friends;
    std::string next, error;
    if (pj::ParseFriendPage(body, friends, next, error)) {
        for (const pj::SocialFriend& f : friends)
            if (f.id.empty()) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
