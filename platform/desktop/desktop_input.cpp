// DesktopInput / DesktopPlatformServices.
#include "platform/desktop/desktop_input.h"

#include "platform/desktop/desktop_services.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace pj::desktop {

// Translates window state into the engine's pointer sample and gathers the device facts the engine
// asks for. Poll reads what the window recorded for the current frame and adds the back press
// queued by PressBack. The services object reads its folder, model, country and install id once,
// in its constructor, and then answers from those copies.
PointerSample DesktopInput::Poll() {
    const PointerState& p = window_.Pointer();
    PointerSample s;
    s.held = p.held;
    s.wentDown = p.pressedThisFrame;
    s.wentUp = p.releasedThisFrame;
    // Window y grows downwards, the engine's upwards: at height 1080, a pointer at y 100 becomes
    // 980.
    s.position = {p.x, static_cast<float>(window_.DrawableHeight()) - p.y};
    s.backHeld = p.backHeld;
    s.scrollDelta = p.wheel;
    s.backWentDown = back_ || p.backPressed;
    s.backWentUp = back_ || p.backReleased;
    // A queued press reports down and up in one sample, and is cleared so that the next poll does
    // not repeat it.
    back_ = false;
    return s;
}

DesktopPlatformServices::DesktopPlatformServices(std::string packageAssets, std::string dataPath)
    : packageAssets_(std::move(packageAssets)), dataPath_(std::move(dataPath)) {
    if (dataPath_.empty()) {
        dataPath_ = DesktopServices::DataFolder();
    }
    model_ = DesktopServices::DeviceModel();
    country_ = DesktopServices::CountryCode();
    // A random install id kept in the data folder: stable per install, tied to nothing else.
    const auto idFile = std::filesystem::path(dataPath_) / "device-id";
    std::ifstream in(idFile);
    std::getline(in, deviceId_);
    // A missing, empty or cut-off file fails the length check and gets a new id of 32 hex digits.
    // The newline written after it is dropped by getline and does not count.
    if (deviceId_.size() != 32) {
        std::random_device rd;
        static const char* hex = "0123456789abcdef";
        deviceId_.clear();
        for (int i = 0; i < 32; ++i) {
            deviceId_ += hex[rd() % 16];
        }
        std::ofstream(idFile) << deviceId_ << "\n";
    }
}

void DesktopPlatformServices::OpenURL(std::string_view url) { DesktopServices::OpenUrl(std::string(url)); }

} // namespace pj::desktop
