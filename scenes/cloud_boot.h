// CloudBoot: the game's link to its backend for the life of the app: the in-process backend
// (SQLite in the data folder, with this device's own account) or a running server named by
// --backend URL; the tuning document fetched from it at start and on a timer, handed to the
// tuning store through TuningFeed, whose track values wait for the next play scene (the fader
// applies them before building one, never mid-run); and the identity controller (CoreUser).
// Deliberately no game logic: a backend that cannot start leaves the game playing offline.
#pragma once

#include "engine/component.h"

#include <memory>
#include <string>

namespace pj {

class LocalBackend;
class RemoteConfigClient;
class TuningFeed;

// Off unless the program turns it on (the game's app does, unless --offline): a test that boots
// the game for a run has no backend of its own to wait for.
struct CloudOptions {
    bool enabled = false;
    std::string backendUrl; // empty: in-process
    std::string account; // the player's account on a named server
    std::string password; // its password (from the environment, never the command line)
    double configPollSeconds = 300;
};

class CloudBoot : public Component {
public:
    static inline CloudBoot* instance = nullptr;

    // Starts the backend link and creates CoreUser; call once per boot.
    static void Install(const CloudOptions& options);
    static void Shutdown();

    LocalBackend* backend() { return backend_.get(); }
    RemoteConfigClient* config() { return config_.get(); }
    TuningFeed* feed() { return feed_.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::unique_ptr<LocalBackend> backend_;
    std::unique_ptr<RemoteConfigClient> config_;
    std::unique_ptr<TuningFeed> feed_;
    std::string account_, password_;
};

// The device's account on the in-process backend: made once with a random password kept in a
// private file of the data folder (the backend's own folder), as a phone keeps its login.
bool DeviceAccount(LocalBackend& backend, std::string& account, std::string& password, std::string& error);

} // namespace pj
