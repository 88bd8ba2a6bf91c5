// RemoteConfigDoc: the live game's tuning document, one JSON file of key: text pairs that the
// server re-reads when it changes (polled), served with an entity tag. A file that does not
// read as such a document leaves the last good one in place. Deliberately no write API: the
// studio edits the file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pj::server {

struct ConfigSnapshot {
    std::string body; // {"key":"text",...}, keys sorted
    std::string etag; // quoted, strong
};

// Parses a config file's text: an object whose values are texts, numbers or booleans (numbers
// and booleans become their JSON text). nullopt with `error` otherwise.
std::optional<ConfigSnapshot> ParseConfigDocument(const std::string& text, std::string& error);
// True when an If-None-Match header names `etag` (lists, weak tags and "*" included).
bool EtagMatches(const std::string& ifNoneMatch, const std::string& etag);

class RemoteConfigDoc {
public:
    // Writes `defaultText` to `file` when the file does not exist yet.
    RemoteConfigDoc(std::string file, int pollMs, const std::string& defaultText);
    ~RemoteConfigDoc();
    RemoteConfigDoc(const RemoteConfigDoc&) = delete;
    RemoteConfigDoc& operator=(const RemoteConfigDoc&) = delete;

    std::shared_ptr<const ConfigSnapshot> Current() const;
    // Reads the file now when it changed since the last look; true when a new document took over.
    bool ReloadIfChanged();

private:
    void Watch();

    std::string file_;
    int pollMs_;
    mutable std::mutex mutex_;
    std::shared_ptr<const ConfigSnapshot> current_;
    std::string stamp_; // mtime, size and inode of the last look
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::thread watcher_;
};

} // namespace pj::server
