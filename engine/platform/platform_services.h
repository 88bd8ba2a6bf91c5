// PlatformServices: what the device tells the game about itself (folders, model, country) and
// the one outward action (open an address). Application is the static game-facing view.
#pragma once

#include <string>
#include <string_view>

namespace pj {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual std::string DataPath() const = 0; // the app's private writable folder
    virtual std::string PackageAssetsPath() const = 0; // the app package's assets address/folder
    virtual std::string DeviceModel() const = 0;
    virtual std::string Country() const = 0; // two-letter code, e.g. "US"
    virtual std::string DeviceUniqueIdentifier() const = 0;
    virtual void OpenURL(std::string_view url) = 0;
};

class Application {
public:
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string deviceModel();
    static std::string country();
    static std::string deviceUniqueIdentifier();
    static void OpenURL(std::string_view url);
    // Asks the main loop to end after this frame (desktop); headless records it.
    static void Quit();
    static bool IsQuitRequested();
};

} // namespace pj
