// RemoteConfig: the remote key-value configuration service the tuning values are fetched from.
// Values are held as text and read back typed; a key it does not have, or a text that does not
// read as the asked type, gives the caller's fallback. Deliberately no network of its own: a
// fetch is whoever calls SetValues (a loader, a test), which then raises the update notice.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

class RemoteConfig {
public:
    static RemoteConfig& instance();

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int fallback) const;
    float GetFloat(std::string_view key, float fallback) const;
    std::string GetString(std::string_view key, std::string_view fallback) const;

    // Replaces every value (a completed fetch) and raises the update notification.
    void SetValues(std::map<std::string, std::string, std::less<>> values);
    void Clear() { values_.clear(); }

    // Handlers are called in subscription order on every update; they are never removed.
    void OnUpdate(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    void RaiseUpdate();
    // For tests that rebuild the world in one process: forget every handler and value.
    void ResetForTests();

private:
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::function<void()>> handlers_;
};

} // namespace pj
