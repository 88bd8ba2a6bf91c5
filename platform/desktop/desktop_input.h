// DesktopInput and DesktopPlatformServices: the engine's Input over the SDL window's pointer
// (flipped to a bottom-left origin, in drawable pixels) and its PlatformServices over
// DesktopServices. Deliberately thin: the window pumps events, these only translate.
#pragma once

#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "platform/desktop/sdl_window.h"

#include <string>

namespace pj::desktop {

class DesktopInput final : public Input {
public:
    explicit DesktopInput(const SdlWindow& window) : window_(window) {}
    PointerSample Poll() override;
    int ScreenWidth() const override { return window_.DrawableWidth(); }
    int ScreenHeight() const override { return window_.DrawableHeight(); }
    // A press and release of the back key as one, seen at the next poll (the main loop's own
    // use, beside the Escape key the window reports).
    void PressBack() { back_ = true; }

private:
    const SdlWindow& window_;
    bool back_ = false;
};

class DesktopPlatformServices final : public PlatformServices {
public:
    explicit DesktopPlatformServices(std::string packageAssets, std::string dataPath = {});
    std::string DataPath() const override { return dataPath_; }
    std::string PackageAssetsPath() const override { return packageAssets_; }
    std::string DeviceModel() const override { return model_; }
    std::string Country() const override { return country_; }
    std::string DeviceUniqueIdentifier() const override { return deviceId_; }
    void OpenURL(std::string_view url) override;

private:
    std::string packageAssets_;
    std::string dataPath_;
    std::string model_;
    std::string country_;
    std::string deviceId_;
};

} // namespace pj::desktop
