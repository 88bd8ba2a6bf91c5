// PictureCache: players' pictures kept in the data folder, so the profile panel and the
// friend rows show them without a download at every start. Files are named by a hash of the
// picture's address (never the address itself, which could name any path) and written
// atomically through FileSystem's data-folder functions. Deliberately no expiry: the
// provider's pictures are made from the player's id and do not change; Forget drops one.
#pragma once

#include "engine/file_system.h"
#include "services/cloud/identity_client.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pj {

class PictureCache {
public:
    // `folder`: a name inside the data folder.
    explicit PictureCache(std::string folder = "pictures") : folder_(std::move(folder)) {}

    // "<folder>/<32 hex digits>.img" for an address.
    std::string FileNameFor(std::string_view url) const;
    std::optional<std::vector<std::uint8_t>> Find(std::string_view url) const;
    FileResult Store(std::string_view url, const std::vector<std::uint8_t>& bytes);
    FileResult Forget(std::string_view url);

    // The cached picture, or a download through `client` that is stored once it arrives. The
    // handler runs on the main loop either way (from the next pump for a cached one).
    void Fetch(IdentityClient& client, const std::string& url, std::function<void(const IdentityClient::PictureResult&)> handler);

private:
    std::string folder_;
};

// 128-bit FNV-1a of the text, as 32 lower-case hex digits (two 64-bit lanes, different seeds).
std::string AddressHash(std::string_view text);

} // namespace pj
