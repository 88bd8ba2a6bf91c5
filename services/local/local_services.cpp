// Local providers of the small services.
#include "services/local/local_services.h"

#include "data/localization_manager.h"
#include "engine/log.h"
#include "services/local/share_panel.h"
#include "mobile/mobile_services.h"

namespace pj {

void LocalShare::ShareNative(const std::string& text, const std::string& link) {
    ++shares;
    SharePanel::Open(LocalizationManager::Text("SHARE"), text, link);
}

void LocalShare::ShareTwitter(const std::string& text, const std::string& link) {
    ++shares;
    SharePanel::Open(LocalizationManager::Text("SHARE"), text, link);
}

void LocalSocial::Login(const std::vector<std::string>&, std::function<void(const LoginResult&)> done) {
    // No social network on this device: the login is declined, on a later frame.
    MobileServices::instance().Post([done = std::move(done)] {
        if (done) done(LoginResult{false, true, "no social network on this device"});
    });
}

void LocalSocial::GraphRequest(const std::string&, std::function<void(const GraphResult&)> done) {
    MobileServices::instance().Post([done = std::move(done)] {
        if (done) done(GraphResult{"not logged in", ""});
    });
}

void LocalSocial::ShareLink(const std::string& url, std::function<void(const ShareResult&)> done) {
    SharePanel* panel = SharePanel::Open(LocalizationManager::Text("SHARE"), "", url);
    panel->onClose = [done = std::move(done)](bool copied) {
        // Copying the link is this sheet's way of sharing; closing without it cancels.
        if (done) MobileServices::instance().Post([done, copied] { done(ShareResult{!copied, ""}); });
    };
}

void LocalGames::SetLeaderBoard(const std::string& id, int value) {
    auto it = best.find(id);
    if (it == best.end() || value > it->second) best[id] = value;
}

void LocalGames::ShowLeaderBoard() {
    ++shown;
    Log::Info("Pondjump LocalGames.ShowLeaderBoard: no games service on this device; nothing to show");
}

void LocalPush::Subscribe(std::function<void(const std::string&)>, std::function<void(const std::string&)> onMessage) {
    onMessage_ = std::move(onMessage); // no token: nothing is registered anywhere
}

void LocalPush::Deliver(const std::string& messageId) {
    if (onMessage_) MobileServices::instance().Post([cb = onMessage_, messageId] { cb(messageId); });
}

} // namespace pj
