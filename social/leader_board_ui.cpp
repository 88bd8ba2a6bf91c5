// LeaderBoardUI: the profile panel's texts, picture and login button.
#include "social/leader_board_ui.h"

#include "audio/sound_manager.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/cloud/identity_client.h"
#include "services/cloud/picture_cache.h"
#include "shell/util.h"
#include "social/core_user.h"

namespace pj {

namespace {
// Keeps the profile panel in step with the login, the language and the loaded friends, and opens
// the leaderboard. Awake publishes the panel as instance and installs hooks on CoreUser that go
// through that pointer, while OnEnable and OnDisable pair the language and login listeners.
// RefreshLoginButton is where the login changes, the photo and the friend rank meet: it decides
// which parts are visible. A photo is fetched asynchronously and ends in ShowPicture on whichever
// panel is live by then. ShowBoard leaves the board id in requestedBoard before it opens the
// popup.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty, as it would match at every
    // position and the loop would not end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
} // namespace

void LeaderBoardUI::ShowBoard(const std::string& boardID, int yourScore) {
    (void)yourScore;
    requestedBoard = boardID.empty() ? "Total" : boardID;
    Util::ShowPopUp("LeaderBoard");
}

void LeaderBoardUI::Awake() {
    instance = this;
    // The identity layer knows no screen: it reaches the live panel through these.
    CoreUser::setProfilePhoto = [](const std::string& url) {
        if (instance) instance->SetProfilePhoto(url);
    };
    CoreUser::friendLoadedTrigger = [] {
        if (instance) instance->FriendLoadedTrigger();
    };
}

void LeaderBoardUI::Start() {
    // Catches up on a login or friend load that finished before this panel existed, since its
    // hooks were not there to be called.
    if (CoreUser::instance && CoreUser::instance->user) {
        SetProfilePhoto(CoreUser::instance->user->photoUrl);
        if (CoreUser::instance->loadedFriend) FriendLoadedTrigger();
    }
    RefreshLoginButton();
}

void LeaderBoardUI::OnEnable() {
    // The flag keeps a second enable from adding the listeners twice, which would leave the first
    // pair without a stored handle to remove.
    if (subscribed_) return;
    handler_ = LocalizationManager::OnLanguageChange().AddListener([this] { LanguageHasChanged(); });
    if (CoreUser::instance) stateHandler_ = CoreUser::instance->onLoginState.AddListener([this] { RefreshLoginButton(); });
    subscribed_ = true;
    LanguageHasChanged();
}

void LeaderBoardUI::OnDisable() {
    if (!subscribed_) return;
    LocalizationManager::OnLanguageChange().RemoveListener(handler_);
    if (CoreUser::instance) CoreUser::instance->onLoginState.RemoveListener(stateHandler_);
    subscribed_ = false;
}

void LeaderBoardUI::OnDestroy() {
    // Disabling first drops the listeners that capture this; if the panel was already disabled,
    // the flag makes the call do nothing.
    OnDisable();
    // A newer panel may have taken over instance and the hooks in its Awake; the old one must not
    // clear them.
    if (instance == this) {
        instance = nullptr;
        CoreUser::setProfilePhoto = nullptr;
        CoreUser::friendLoadedTrigger = nullptr;
    }
}

void LeaderBoardUI::LanguageHasChanged() {
    const bool logged = CoreUser::instance && CoreUser::instance->user;
    if (titleText) titleText->text = LocalizationManager::Text(logged ? "SHARE_YOUR_FRIENDS" : "LOGIN_DESC");
    if (diamondText) {
        std::string gift = LocalizationManager::Text("GET_FREE_X_DIAMONDS");
        // The gift's amount is swapped inside the localised text: "10" becomes "20", and a
        // translation without the digits "10" stays as it is.
        ReplaceAll(gift, "10", "20");
        diamondText->text = gift;
    }
}

void LeaderBoardUI::FriendLoadedTrigger() {
    if (!profileText || !CoreUser::instance || !CoreUser::instance->user) return;
    profileText->text = std::to_string(CoreUser::instance->user->GetMyRank("Total"));
    RefreshLoginButton();
}

void LeaderBoardUI::FacebookLogin_Click() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    if (CoreUser::instance) CoreUser::instance->FacebookLogin();
}

void LeaderBoardUI::SetProfilePhoto(const std::string& url) {
    if (!profileImage) return;
    RefreshLoginButton();
    // No photo: the placeholder image is shown, and the egg, when linked, is placed 80 units below
    // it.
    if (url.empty()) {
        profileImage->gameObject()->SetActive(true);
        if (eventEgg) {
            auto* egg = eventEgg->GetComponent<RectTransform>();
            auto* pic = profileImage->GetComponent<RectTransform>();
            if (egg && pic) egg->anchoredPosition = {pic->anchoredPosition.x, pic->anchoredPosition.y - 80};
        }
        return;
    }
    IdentityClient* client = CoreUser::instance ? CoreUser::instance->identity() : nullptr;
    if (!client) return;
    // Static, so the cache outlives a single panel and serves the next one too.
    static PictureCache cache;
    const std::string wanted = url;
    // The callback captures the address by value and no panel pointer; it looks up instance when
    // the answer comes.
    cache.Fetch(*client, url, [wanted](const IdentityClient::PictureResult& r) {
        // A failed download leaves the panel as it was; a panel gone or moved on ignores it.
        if (!r.status.ok() || !instance) return;
        instance->photoUrl = wanted;
        instance->ShowPicture(r.bytes);
    });
}

void LeaderBoardUI::ShowPicture(std::vector<std::uint8_t> bytes) {
    photo = std::move(bytes);
    profileImage->gameObject()->SetActive(true);
    profileImage->color = Color(1, 1, 1, 1);
    if (frame) frame->SetEnabled(true);
    if (initial && CoreUser::instance && CoreUser::instance->user && !CoreUser::instance->user->name.empty()) {
        // The first letter, whole (a UTF-8 sequence is not cut).
        const std::string& n = CoreUser::instance->user->name;
        // Continuation bytes have the form 10xxxxxx. For "É" (C3 89), 89 & C0 gives 80, so the
        // length grows to 2 and both bytes are taken.
        std::size_t len = 1;
        while (len < n.size() && (static_cast<unsigned char>(n[len]) & 0xC0) == 0x80) ++len;
        initial->text = n.substr(0, len);
    }
    if (background) background->color = Color(1, 1, 1, 1);
}

void LeaderBoardUI::RefreshLoginButton() {
    const bool logged = CoreUser::instance && CoreUser::instance->user;
    // Button and gift text belong to the logged-out state, so being active while logged in, or
    // inactive while logged out, means they must flip. The rank text follows the opposite rule,
    // and an element already right is left alone.
    if (loginButton && loginButton->IsActiveSelf() == logged) loginButton->SetActive(!logged);
    if (diamondText && diamondText->gameObject()->IsActiveSelf() == logged) diamondText->gameObject()->SetActive(!logged);
    if (profileText && profileText->gameObject()->IsActiveSelf() != logged) profileText->gameObject()->SetActive(logged);
}

} // namespace pj
