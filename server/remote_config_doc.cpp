// RemoteConfigDoc: parse, tag and watch the tuning file; see the header.
#include "server/remote_config_doc.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "server/crypto.h"
#include "server/server_log.h"

namespace pj::server {
namespace {

// Turns the tuning file into immutable snapshots and swaps in a new one when its values change. A
// stamp built from stat decides whether to read at all, ParseConfigDocument checks and normalises
// the text, and ReloadIfChanged publishes the result as a shared pointer that Current copies out
// under the same mutex. Reading and parsing happen outside that mutex. The constructor finishes a
// first load before it starts the polling thread; a second mutex and a condition variable serve
// only to stop that thread.
std::string FileStamp(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_size) + "/" +
           std::to_string(st.st_ino);
}

} // namespace

std::optional<ConfigSnapshot> ParseConfigDocument(const std::string& text, std::string& error) {
    if (text.size() > 1024 * 1024) {
        error = "larger than 1 MiB";
        return std::nullopt;
    }
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next check
    // turns into an error text.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // The map sorts the keys, so reordering or reindenting the file gives the same body and
    // therefore the same tag.
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : doc.items()) {
        if (key.empty()) {
            error = "an empty key";
            return std::nullopt;
        }
        // Texts are stored without their JSON quotes; 3 and true become the texts "3" and "true".
        // Null, arrays and nested objects refuse the whole document.
        if (value.is_string()) values[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean()) values[key] = value.dump();
        else {
            error = "the value of " + key + " is not a text, number or boolean";
            return std::nullopt;
        }
    }
    ConfigSnapshot snap;
    snap.body = nlohmann::json(values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The tag depends on the normalised body alone: 32 characters of the hex digest, with the
    // quotes as part of the string. EtagMatches compares those quotes too.
    snap.etag = "\"" + Hex(Sha256(snap.body)).substr(0, 32) + "\"";
    return snap;
}

// Walks the comma-separated list. For W/"a", "b" the first pass strips the mark and compares "a",
// the second trims the space and compares "b". An empty header matches nothing.
bool EtagMatches(const std::string& header, const std::string& etag) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t comma = header.find(',', pos);
        if (comma == std::string::npos) comma = header.size();
        std::string tag = header.substr(pos, comma - pos);
        pos = comma + 1;
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.erase(0, 1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.pop_back();
        if (tag == "*") return true;
        if (tag.starts_with("W/")) tag.erase(0, 2); // If-None-Match compares weakly
        if (tag == etag) return true;
    }
    return false;
}

RemoteConfigDoc::RemoteConfigDoc(std::string file, int pollMs, const std::string& defaultText)
    : file_(std::move(file)), pollMs_(pollMs) {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) {
        std::ofstream out(file_, std::ios::binary);
        out << defaultText;
        if (!out) ServerLog::Warn("cannot write the default tuning file " + file_);
        else ServerLog::Info("wrote the default tuning file " + file_);
    }
    std::string error;
    // While current_ is null, false can only mean that the load failed, because both "unchanged"
    // exits need a current document.
    if (!ReloadIfChanged()) {
        // No readable document at start: serve an empty one until the file is mended.
        std::string ignored;
        current_ = std::make_shared<const ConfigSnapshot>(*ParseConfigDocument("{}", ignored));
    }
    // Started last, so the thread finds current_ already set. A poll time of 0 leaves reloading to
    // direct calls.
    if (pollMs_ > 0) watcher_ = std::thread([this] { Watch(); });
}

RemoteConfigDoc::~RemoteConfigDoc() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the watcher's
        // check of the flag and its wait.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

std::shared_ptr<const ConfigSnapshot> RemoteConfigDoc::Current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool RemoteConfigDoc::ReloadIfChanged() {
    // Taken before the read: if the file is written meanwhile, the stored stamp is already out of
    // date and the next check reads again.
    const std::string stamp = FileStamp(file_);
    {
        std::lock_guard lock(mutex_);
        if (stamp == stamp_ && current_) return false;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto snap = in ? ParseConfigDocument(text.str(), error) : std::nullopt;
    std::lock_guard lock(mutex_);
    // Stored even when the load failed, so a broken file is warned about once per change and not
    // at every poll.
    stamp_ = stamp;
    if (!snap) {
        ServerLog::Warn("tuning file " + file_ + " not loaded (" + (in ? error : std::string("unreadable")) +
                        "); the last good document stays");
        return false;
    }
    // The file was touched but its values are the same, so holders of the old snapshot stay
    // current.
    if (current_ && current_->etag == snap->etag) return false;
    current_ = std::make_shared<const ConfigSnapshot>(std::move(*snap));
    ServerLog::Info("tuning document loaded from " + file_ + ", tag " + current_->etag);
    return true;
}

void RemoteConfigDoc::Watch() {
    std::unique_lock lock(stopMutex_);
    while (!stopCv_.wait_for(lock, std::chrono::milliseconds(pollMs_), [&] { return stopping_; })) {
        // Released during the reload so that the destructor can set the flag meanwhile; wait_for
        // tests the flag before it sleeps again.
        lock.unlock();
        ReloadIfChanged();
        lock.lock();
    }
}

} // namespace pj::server
