// FreeVideo, FreeVideoItem and the hourly gift's shake.
#include "economy/free_video.h"

#include <cmath>
#include <cstdio>

#include "analytics/analytic_helper.h"
#include "audio/ground_music.h"
#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "economy/gift_clock.h"
#include "economy/shop.h"
#include "economy/ui_ball_list.h"
#include "engine/engine.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/ads_manager.h"
#include "shell/util.h"

namespace pj {

namespace {
// Lists free gifts and unlocks them by video. BuildList makes one row per gift; a tap stores the
// row's index in FreeVideo::currentIndex and asks for an ad, and the reward route set in OnEnable
// leads back through that index to the row's Completed, which opens the item and shows Play. The
// next tap on that row starts the game. The diamond row's route just animates its text, and the
// hourly row needs no video: it goes by GiftClock, as does the shake effect at the end.
void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}
std::string CurrentSongId() { return CoreData::instance ? CoreData::instance->GetCurrentSong().path : std::string(); }
} // namespace

const char* FreeVideoTypeName(FREEVIDEO_TYPE t) {
    switch (t) {
        case FREEVIDEO_TYPE::SONG: return "SONG";
        case FREEVIDEO_TYPE::BALL: return "BALL";
        case FREEVIDEO_TYPE::THEME: return "THEME";
        case FREEVIDEO_TYPE::DIAMOND: return "DIAMOND";
        case FREEVIDEO_TYPE::HOURLY: return "HOURLY";
    }
    return "DIAMOND";
}

// --- FreeVideoItem ---

void FreeVideoItem::Awake() { freeText = LocalizationManager::Text("FREE"); }

std::string FreeVideoItem::TimeLeftText(double left) {
    // Overdue time reads as zero. Fractions are cut: 125.9 seconds give "02 : 05".
    if (left < 0) left = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d : %02d", static_cast<int>(left / 60), static_cast<int>(std::fmod(left, 60.0)));
    return buf;
}

void FreeVideoItem::SetValues(FREEVIDEO_TYPE t, Color background, const std::string& song, int id, int at) {
    type = t;
    idString = song;
    idInt = id;
    // The row's place in buttonList, handed to the dialog on a tap so that a finished video finds
    // this row again.
    index = at;
    if (bg) bg->color = background;
    if (text) text->text = LocalizationManager::Text("FREE");
    // Hidden for all kinds first; the BALL case below turns it back on.
    if (ballPreview) ballPreview->gameObject()->SetActive(false);
    // The entry's own picture: a ball shows the ball instead.
    if (GameObject* im = gameObject()->Find("Image")) {
        im->SetActive(t != FREEVIDEO_TYPE::BALL);
        if (auto* pic = im->GetComponent<Image>())
            pic->icon = t == FREEVIDEO_TYPE::SONG      ? "music"
                        : t == FREEVIDEO_TYPE::DIAMOND ? "diamond"
                        : t == FREEVIDEO_TYPE::THEME   ? "palette"
                                                       : "gift";
    }
    std::string name;
    switch (t) {
        case FREEVIDEO_TYPE::BALL: {
            name = LocalizationManager::Text("BALL_X");
            const size_t at0 = name.find("{0}");
            if (at0 != std::string::npos) name.replace(at0, 3, std::to_string(id));
            if (ballPreview) {
                ballPreview->gameObject()->SetActive(true);
                ballPreview->sprite = UIBallList::PictureOf(id);
            }
            break;
        }
        case FREEVIDEO_TYPE::DIAMOND:
            name = UINeedDiamond::BonusText(DiamondWallet::VideoGift());
            // Lends this row's title to the dialog, whose CountBonus rewrites it after a diamond
            // video. This works because FreeVideo::Awake sets the instance before Start builds the
            // rows.
            if (FreeVideo::instance) FreeVideo::instance->diamondBonusText = title;
            break;
        case FREEVIDEO_TYPE::THEME:
            name = LocalizationManager::Text("THEME2_NAME") + " " + LocalizationManager::Text("THEME");
            break;
        case FREEVIDEO_TYPE::SONG:
            if (RemoteFilesData::instance)
                if (const SongItemModel* s = RemoteFilesData::instance->songList.Find(song)) name = s->name;
            // A song absent from the list, or a list not there yet, still gets a name, made from
            // its file name.
            if (name.empty()) name = Util::FileNameToTitle(song);
            break;
        case FREEVIDEO_TYPE::HOURLY:
            name = UINeedDiamond::BonusText(5);
            if (GameObject* im = gameObject()->Find("Image")) {
                // The picture and its normal colour are remembered here, since Update dims the
                // picture while the gift is not ready and needs the colour to restore it.
                giftImg = im->GetComponent<Image>();
                if (giftImg) giftColor = giftImg->color;
            }
            break;
    }
    if (title) title->text = name;
}

void FreeVideoItem::Update() {
    if (type != FREEVIDEO_TYPE::HOURLY) return;
    // Counts down from the last claim: 600 seconds into the half hour, 1200 are left and the row
    // shows "20 : 00".
    const double left = GiftClock::kHourlySeconds - GiftClock::HourlySecondsSince();
    if (left <= 0) {
        if (text) text->text = freeText;
        if (giftImg) giftImg->color = giftColor;
    } else {
        // A clock set back shows the full half hour rather than hours of minutes.
        if (text) text->text = TimeLeftText(std::min(left, GiftClock::kHourlySeconds));
        if (giftImg) giftImg->color = giftColorInactive;
    }
}

// The row keeps no flag of its own: the active "Play" child is the unlocked state, so hiding or
// renaming that child changes what a tap does.
bool FreeVideoItem::IsUnlocked() const {
    GameObject* play = gameObject()->Find("Play");
    return play && play->IsActiveSelf();
}

void FreeVideoItem::ShowPlay() {
    if (GameObject* play = gameObject()->Find("Play")) play->SetActive(true);
    if (text) text->gameObject()->SetActive(false);
}

void FreeVideoItem::Button_Click() {
    // Set before an ad is asked for, because the reward route is told the purpose of the video but
    // not the row.
    if (FreeVideo::instance) FreeVideo::instance->currentIndex = index;
    ButtonSound();
    const bool forced = Configuration::instance && Configuration::instance->showFreeGifts == Configuration::FreeGifts::SHOW;
    const EventParams data = {{"Type", FreeVideoTypeName(type)}};
    AnalyticHelper::FireEvent(forced ? FIRE_EVENT::FreeVideo_Click_Force : FIRE_EVENT::FreeVideo_Click_Normal, &data);
    AdsManager* ads = AdsManager::instance;
    switch (type) {
        case FREEVIDEO_TYPE::SONG:
            // The same button has two meanings: a locked row asks for the video, an unlocked one
            // plays the song. BALL and THEME follow the same pattern.
            if (IsUnlocked()) {
                Util::GoToGamePlay(idString);
                if (auto* music = Engine::FindObjectOfType<GroundMusic>()) music->StopMusic(false);
            } else if (ads) {
                ads->ShowRewardAds(VIDEOREWARD::UNLOCKSONG, nullptr, true);
            }
            break;
        case FREEVIDEO_TYPE::BALL:
            if (IsUnlocked()) {
                // Selected before the game starts, so the run begins with this ball on the current
                // song.
                CoreData::SetSelectedBall(idInt);
                Util::GoToGamePlay(CurrentSongId());
            } else if (ads) {
                ads->ShowRewardAds(VIDEOREWARD::UNLOCKBALL, nullptr, true);
            }
            break;
        case FREEVIDEO_TYPE::THEME:
            if (IsUnlocked()) {
                if (CoreData::instance) CoreData::instance->SetSelectedTheme(idInt);
                Util::GoToGamePlay(CurrentSongId());
            } else if (ads) {
                ads->ShowRewardAds(VIDEOREWARD::UNLOCKTHEME, nullptr, true);
            }
            break;
        case FREEVIDEO_TYPE::DIAMOND:
            if (ads) ads->ShowRewardAds(VIDEOREWARD::GETDIAMOND, nullptr, true);
            break;
        case FREEVIDEO_TYPE::HOURLY:
            // Checked again at the tap, as the row stays tappable during the countdown. The claim
            // time is written before the credit, which starts the next wait.
            if (GiftClock::HourlyWaiting()) {
                Configuration::SetGiftTime("hourlygift_time", Configuration::DateTimeText(GiftClock::Now()));
                DiamondWallet::Credit(5, Income_Type::HOURLY_GIFT);
            }
            break;
    }
}

void FreeVideoItem::Completed() {
    switch (type) {
        case FREEVIDEO_TYPE::SONG:
            ShowPlay();
            // A set openSongByID takes the place of the CoreData call; the two are not both run.
            if (FreeVideo::openSongByID) FreeVideo::openSongByID(idString);
            else if (CoreData::instance) CoreData::instance->SetOpenSong(idString, true);
            break;
        case FREEVIDEO_TYPE::BALL:
            ShowPlay();
            CoreData::SetOpenBall(idInt, true);
            break;
        case FREEVIDEO_TYPE::THEME:
            ShowPlay();
            CoreData::SetOpenTheme(idInt, true);
            break;
        case FREEVIDEO_TYPE::DIAMOND: DiamondWallet::Credit(20, Income_Type::VIDEO); break;
        case FREEVIDEO_TYPE::HOURLY: break;
    }
}

// --- FreeVideo ---

void FreeVideo::ShowPopUp() {
    // With the dialog already open, a further request does nothing, not even the sound.
    if (PopupUI::FindOpen("FreeVideo")) return;
    ButtonSound();
    Util::ShowPopUp("FreeVideo");
}

void FreeVideo::Awake() {
    instance = this;
    location = LOCATION_NAME::FREE_GIFT;
    PopupUI::Awake();
}

void FreeVideo::OnDestroy() {
    if (instance == this) instance = nullptr;
    PopupUI::OnDestroy();
}

void FreeVideo::Start() {
    if (GameObject* self = gameObject()) Util::UpdateBannerContent(&self->transform);
    if (!built_) BuildList();
}

// Fills the list from the top down: hourly, diamond, lacking balls, video songs. The order fixes
// the row indices that currentIndex refers to.
void FreeVideo::BuildList() {
    built_ = true;
    buttonList.clear();
    positionY = 0;
    AddButton(FREEVIDEO_TYPE::HOURLY, hourlySprite, "", 0);
    AddButton(FREEVIDEO_TYPE::DIAMOND, diamondSprite, "", 0);
    const int balls = CoreData::instance ? static_cast<int>(CoreData::instance->ballCharacterPrefabs.size()) : 0;
    // Ids beyond the ball list and balls already open get no row. Without CoreData the count is 0,
    // so no ball is offered.
    for (int id : UIBallList::videoItems)
        if (id < balls && !CoreData::IsOpenBall(id)) AddButton(FREEVIDEO_TYPE::BALL, ballSprite, "", id);
    if (RemoteFilesData::instance)
        for (const SongItemModel& s : RemoteFilesData::instance->songList.Songs())
            if (CoreData::GetSongType(s.path, s.type) == SONGTYPE::VIDEO) AddButton(FREEVIDEO_TYPE::SONG, musicSprite, s.path, 0);
    // After the last row positionY is 100 per row, so five rows give 500 + 240 = 740.
    if (container) container->sizeDelta.y = positionY + 240;
}

void FreeVideo::AddButton(FREEVIDEO_TYPE t, Color background, const std::string& song, int id) {
    if (!button || !container) return;
    GameObject* o = button(&container->gameObject()->transform);
    if (!o) return;
    o->SetActive(true);
    auto* item = o->GetComponent<FreeVideoItem>();
    if (!item) return;
    // The size before push_back is the index this row will have. The early returns above use up
    // neither an index nor 100 units of height.
    item->SetValues(t, background, song, id, static_cast<int>(buttonList.size()));
    // Subtracted from the place the new row came with, so the first row stays there and the third
    // sits 200 lower.
    if (auto* rt = o->GetComponent<RectTransform>()) rt->anchoredPosition.y -= positionY;
    buttonList.push_back(item);
    positionY += 100;
}

void FreeVideo::OnEnable() {
    PopupUI::OnEnable();
    for (VIDEOREWARD purpose : {VIDEOREWARD::UNLOCKSONG, VIDEOREWARD::UNLOCKBALL, VIDEOREWARD::UNLOCKTHEME})
        routes_.push_back(AdsManager::AddRewardRoute(purpose, AdsManager::RewardRank::Popup, [this](Transform*) {
            // False passes the reward on to other routes; true ends it here, after the tapped row
            // was completed.
            if (!IsOpen()) return false;
            CompletedVideoAds();
            return true;
        }));
    gemRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::GETDIAMOND, AdsManager::RewardRank::Popup, [this](Transform*) {
        // The wallet's own route has already moved the gift on, so this one reads that step
        // instead of advancing again. It returns false to let other open dialogs show it too.
        if (IsOpen()) ShowVideoStep(DiamondWallet::LastVideoStep());
        return false;
    });
}

void FreeVideo::OnDisable() {
    // The routes capture this, so they must be gone before the dialog is. Clearing the ids lets
    // OnEnable register a fresh set.
    for (uint32_t id : routes_) AdsManager::RemoveRewardRoute(id);
    routes_.clear();
    AdsManager::RemoveRewardRoute(gemRoute_);
}

void FreeVideo::CompletedVideoAds() {
    if (currentIndex < 0 || currentIndex >= static_cast<int>(buttonList.size())) return;
    buttonList[static_cast<size_t>(currentIndex)]->Completed();
}

// Unlike the diamond route, this moves the gift on itself before showing the step.
void FreeVideo::IncreaseDiamondsVideoBonus() { ShowVideoStep(DiamondWallet::AdvanceVideoGift()); }

void FreeVideo::ShowVideoStep(DiamondWallet::Step step) {
    if (!gameObject()->IsActiveInHierarchy()) return;
    // A count still running is stopped first; otherwise two routines would write the same text in
    // turn.
    if (static_cast<bool>(count_)) StopRoutine(count_);
    count_ = StartRoutine(CountBonus(step));
}

Routine FreeVideo::CountBonus(DiamondWallet::Step step) {
    // Runs for about one second of unscaled time, so it goes on while game time stands still. From
    // 20 to 25, t = 0.5 gives 22.5, shown as 22.
    for (float t = 0; t < 1; t += Time::unscaledDeltaTime) {
        if (diamondBonusText)
            diamondBonusText->text = UINeedDiamond::BonusText(
                static_cast<int>(Mathf::Lerp(static_cast<float>(step.from), static_cast<float>(step.to), t)));
        co_await Wait::NextFrame();
    }
    // The loop ends before showing t = 1, so the exact final gift is written here.
    if (diamondBonusText) diamondBonusText->text = UINeedDiamond::BonusText(step.to);
}

void FreeVideo::Close() {
    // Button_Click compares this with SHOW, so clicks after a close are reported as normal, not
    // forced.
    if (Configuration::instance) Configuration::instance->showFreeGifts = Configuration::FreeGifts::CLOSE;
    PopupUI::Close();
}

// --- ItweenShakeEffect ---

bool ItweenShakeEffect::isShake() { return GiftClock::HourlyWaiting(); }

void ItweenShakeEffect::Start() {
    if (auto* rt = GetComponent<RectTransform>()) originPosition = rt->anchoredPosition;
    originRotation = transform().localRotation;
    // Update waits for this flag; without it, the first frames could move the object to a rest
    // pose not yet read.
    remembered_ = true;
    if (!badge)
        if (Transform* parent = transform().Parent())
            if (Transform* b = parent->Find("Badge")) badge = b->gameObject();
}

void ItweenShakeEffect::OnEnable() {
    if (isShake()) {
        // Each time it is shown with a gift ready, the shake starts at full strength instead of
        // waiting out an earlier pause.
        waitsharking = false;
        temp_shake_intensity = shake_intensity;
    }
}

void ItweenShakeEffect::Update() {
    if (!remembered_) return;
    auto* rt = GetComponent<RectTransform>();
    if (isShake()) {
        if (temp_shake_intensity > 0) {
            Vector3 p;
            // Draws again until the point lies in the unit sphere: (0.9, 0.9, 0) has a squared
            // length of 1.62 and is rejected.
            do {
                p = {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
            } while (p.x * p.x + p.y * p.y + p.z * p.z > 1);
            // Offset from the remembered position, not the current one, so the shakes do not add
            // up to a drift. An intensity of 0.3 moves it by at most 6 units.
            if (rt) rt->anchoredPosition = originPosition + Vector2(p.x, p.y) * (temp_shake_intensity * 20);
            const float r = temp_shake_intensity * 0.2f;
            Quaternion q = originRotation;
            q.x += Random::Range(-r, r);
            q.y += Random::Range(-r, r);
            q.z += Random::Range(-r, r);
            q.w += Random::Range(-r, r);
            // Noise on the four parts breaks the unit length a rotation needs, so the result is
            // divided by its length.
            const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (n > 0) transform().localRotation = {q.x / n, q.y / n, q.z / n, q.w / n};
            // Falls by a fixed amount per Update, so the shake fades out and then gives way to the
            // pause below.
            temp_shake_intensity -= shake_decay;
        } else if (!waitsharking) {
            // Raised before the routine starts, so the following frames do not start a second
            // Pause.
            waitsharking = true;
            StartRoutine(Pause());
        }
        if (badge && !badge->IsActiveSelf()) badge->SetActive(true);
    } else {
        // Once the gift is taken, even a shake cut off midway returns to its rest pose, and the
        // badge goes out.
        if (rt) rt->anchoredPosition = originPosition;
        transform().localRotation = originRotation;
        if (badge && badge->IsActiveSelf()) badge->SetActive(false);
    }
}

Routine ItweenShakeEffect::Pause() {
    co_await Wait::Seconds(1);
    // Full strength is restored together with the flag, so the next Update shakes again rather
    // than starting another pause.
    temp_shake_intensity = shake_intensity;
    waitsharking = false;
}

} // namespace pj
