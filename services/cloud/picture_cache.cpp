// PictureCache: hashed file names in the data folder, cached or downloaded pictures.
#include "services/cloud/picture_cache.h"

#include "engine/web_request.h"
#include "services/cloud/cloud_log.h"

namespace pj {

namespace {

// XORs each byte in before multiplying, the order that makes it FNV-1a; the product wraps modulo
// 2^64. The seed is a parameter so that AddressHash can run two different lanes over one text.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

} // namespace

std::string AddressHash(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // File names depend on both seeds and on the length mixed into the second. Changing any of
    // this gives each address a new name, and pictures already stored are no longer found.
    const std::uint64_t lanes[2] = {Fnv1a(text, 0xcbf29ce484222325ULL), Fnv1a(text, 0x84222325cbf29ce4ULL ^ text.size())};
    std::string out;
    for (std::uint64_t h : lanes)
        for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 15];
    return out;
}

std::string PictureCache::FileNameFor(std::string_view url) const { return folder_ + "/" + AddressHash(url) + ".img"; }

std::optional<std::vector<std::uint8_t>> PictureCache::Find(std::string_view url) const {
    if (!FileSystem::DataFileExists(FileNameFor(url))) return std::nullopt;
    auto bytes = FileSystem::ReadDataFile(FileNameFor(url));
    // A file that cannot be read or does not start like a picture counts as a miss, so Fetch
    // downloads it again and Store writes to the same name.
    if (!bytes || !LooksLikePicture(*bytes)) return std::nullopt;
    return bytes;
}

FileResult PictureCache::Store(std::string_view url, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    // The folder is resolved and created before the write; a name that is refused ends here with
    // the reason in the result.
    auto dir = FileSystem::ResolveInDataFolder(folder_, &error);
    if (!dir) return {false, "Cannot store picture: " + error};
    if (FileResult made = FileSystem::CreateDirectory(*dir); !made) return made;
    return FileSystem::WriteDataFile(FileNameFor(url), bytes);
}

FileResult PictureCache::Forget(std::string_view url) { return FileSystem::DeleteDataFile(FileNameFor(url)); }

void PictureCache::Fetch(IdentityClient& client, const std::string& url,
                         std::function<void(const IdentityClient::PictureResult&)> handler) {
    if (auto cached = Find(url)) {
        // Answered from the next pump like a download, so callers see one order of events.
        auto req = WebRequest::Failed("picture cache", "cached");
        // The request only serves to run the handler later: its "cached" failure is not looked at,
        // and the result is built from the bytes captured here.
        req->OnDone([bytes = std::move(*cached), handler = std::move(handler)](WebRequest&) mutable {
            IdentityClient::PictureResult r;
            r.bytes = std::move(bytes);
            if (handler) handler(r);
        });
        return;
    }
    // The folder, not the cache, goes into the handler: a cache may be gone before the answer.
    client.Picture(url, [folder = folder_, url, handler = std::move(handler)](const IdentityClient::PictureResult& r) {
        // Only good answers are stored, so after a failure the next Fetch tries the download
        // again. A failed store is just logged, and the handler still gets the picture.
        if (r.status.ok()) {
            if (FileResult stored = PictureCache(folder).Store(url, r.bytes); !stored)
                cloud::LogWarn("Pondjump PictureCache.Fetch: " + stored.error);
        }
        if (handler) handler(r);
    });
}

} // namespace pj
