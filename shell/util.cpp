// Util: dialogs by name, messages, song start and resource look-ups.
#include "shell/util.h"

#include "audio/sound_manager.h"
#include "data/base64.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/ui_controller.h"
#include "services/ads_manager.h"
#include "analytics/analytic_helper.h"
#include "mobile/mobile_services.h"
#include "shell/home_manager.h"
#include "shell/message_popup.h"
#include "shell/popup_ui.h"
#include "shell/scene_fader.h"

namespace pj {

namespace {
// Helpers the screens call for dialogs, messages, scores, layout and text. Dialogs go through
// ShowPopUp, which picks a parent, creates the prefab and names the popup; ShowMessage and
// ShowNeedMore fill in the text afterwards and do without it when nothing opened. ReplaceAll goes
// on searching behind the text it has just inserted, so a replacement that contains the searched
// text cannot loop forever.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
} // namespace

GameObject* Util::ShowPopUp(const std::string& name) {
    if (name == "Shop" && !MobileServices::instance().IsInternetAvailable()) return nullptr;
    if (name == "LeaderBoard") {
        MobileServices::instance().ShowLeaderBoard();
        return nullptr;
    }
    GameObject* parent = nullptr;
    // The home screen wins when both exist; with neither there is nothing to hang the dialog on.
    if (HomeManager::instance) parent = HomeManager::instance->gameObject();
    else if (UIController::ui) parent = UIController::ui->gameObject();
    if (!parent) return nullptr;
    GameObject* dialog = Prefabs::Create("Prefabs/" + name, &parent->transform);
    if (!dialog) return nullptr;
    if (auto* popup = dialog->GetComponent<PopupUI>()) popup->popupName = name;
    return dialog;
}

void Util::ShowMessage(const std::string& msg, int setFunc) {
    // Recorded before the popup is tried, so text and count are kept even when no dialog can open.
    lastMessage = msg;
    lastMessageFunc = setFunc;
    ++messagesShown;
    Log::Info("Pondjump Util.ShowMessage: " + msg);
    if (GameObject* o = ShowPopUp("MessagePopup"))
        if (auto* popup = o->GetComponent<MessagePopup>()) popup->SetMessage(msg, setFunc);
}

void Util::ShowNeedMore(int x) {
    GameObject* shop = ShowPopUp("Shop");
    if (!shop) return;
    std::string text = LocalizationManager::Text("NEED_MORE_DIAMONDS");
    ReplaceAll(text, "{0}", std::to_string(x));
    if (GameObject* o = shop->Find("Window/NeedMore"))
        if (auto* t = o->GetComponent<Text>()) t->text = text;
}

void Util::GoToGamePlay(const std::string& songID) {
    if (SceneFader::instance) SceneFader::instance->FadeTo("Theme" + std::to_string(CoreData::GetSelectedTheme(songID)), songID);
}

std::shared_ptr<Material> Util::GetBallMaterial() { return CoreData::instance ? CoreData::instance->GetBallMaterial() : nullptr; }

std::string Util::GetThemeDisk(const std::string& songID) {
    return "ThemeDisk/" + std::to_string(CoreData::GetSelectedTheme(songID));
}

void Util::UpdateBannerContent(Transform* t) {
    if (!t) return;
    GameObject* sv = t->gameObject()->Find("ScrollView");
    auto* rt = sv ? sv->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const float bottom = AdsManager::GetBannerStatus() == 4 ? 0.0f : 80.0f;
    // Bottom offset from the parent's bottom edge, the top edge staying where it is.
    const float top = rt->anchoredPosition.y + rt->sizeDelta.y * (1 - rt->pivot.y);
    // The height comes first because the position is worked out from it. With y 100, height 400,
    // pivot 0.5 and bottom 80, the top edge is 300, the new height 220 and the new y 190, which
    // puts the top at 300 again. Calling this twice therefore changes nothing more.
    rt->sizeDelta.y = top - bottom;
    rt->anchoredPosition.y = bottom + rt->sizeDelta.y * rt->pivot.y;
}

std::string Util::GetAppUrl() {
    // An empty result tells RateUs that there is no page to open; it still stores its flag and
    // reports the click.
    if (storeHost.empty() || packageId.empty()) return "";
    std::string url = storeHost + "/store/apps/details?id={0}";
    ReplaceAll(url, "{0}", packageId);
    return url;
}

void Util::RateUs() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    const std::string url = GetAppUrl();
    if (!url.empty()) Application::OpenURL(url);
    Prefs::Current().SetInt("RateLater", 99);
    AnalyticHelper::ButtonClick(FIRE_EVENT::Button_Rate_Us);
}

void Util::ReportTotalScore() {
    // Summed afresh on each call, so reporting twice does not add scores up.
    int total = 0;
    if (RemoteFilesData::instance)
        for (const SongItemModel& s : RemoteFilesData::instance->songList.Songs()) total += CoreData::GetBestScore(s.path);
    CoreData::SetBestScore(total, "Total");
    MobileServices::instance().SetLeaderBoard(leaderboardId, total);
}

std::string Util::FileNameToTitle(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c == '-' || c == '_' || c == ',') c = ' ';
    // Names of up to 22 bytes stay whole; longer ones become 22 bytes and three dots, 25 in all.
    if (s.size() >= 23) s = s.substr(0, 22) + "...";
    return s;
}

// Max itself can come up: cutting off the fraction would otherwise lose it. Its share of the range
// is half as wide as the others', as with max 2, where only 2.0 to 2.5 gives 2.
int Util::Rand(int max) { return static_cast<int>(Random::Range(0.0f, static_cast<float>(max) + 0.5f)); }

// Draws from a range one shorter and shifts results at or above the excluded value up by one. For
// 0, 5 and exclude 2, the draw 0 to 3 becomes 0, 1, 3 or 4. When nothing is left to choose, as
// with 3, 4 and exclude 3, the answer is start, even though it is the excluded value.
int Util::RandomExclude(int start, int end, int exclude) {
    int n = end - start - ((exclude >= start && exclude < end) ? 1 : 0);
    if (n <= 0) return start;
    int r = start + Random::Range(0, n);
    return (exclude >= start && exclude < end && r >= exclude) ? r + 1 : r;
}

std::string Util::Base64Encode(const std::string& text) { return pj::Base64Encode(text); }

std::string Util::Base64Decode(const std::string& text) {
    std::string out;
    return pj::Base64Decode(text, out) ? out : std::string();
}

std::string Util::SongToBoardId(const std::string& songID) {
    std::string s = songID;
    ReplaceAll(s, ".mp3", "");
    return s;
}

// "Total" is a board of its own and no song file, so it gets no extension.
std::string Util::BoardToSongId(const std::string& boardID) { return boardID == "Total" ? boardID : boardID + ".mp3"; }

void Util::Move(Transform* t, Vector3 by) {
    if (t) t->localPosition = t->localPosition + by;
}

} // namespace pj
