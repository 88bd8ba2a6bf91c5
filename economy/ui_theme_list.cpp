// UIThemeList and ThemeItem: the strip's layout, drag, flick, snap and the card actions.
#include "economy/ui_theme_list.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "data/core_data.h"
#include "economy/diamond_wallet.h"
#include "economy/ui_ball_list.h"
#include "engine/mathf.h"
#include "engine/platform/input.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/ads_manager.h"
#include "shell/home_manager.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {
// Lays the theme cards out as a horizontal strip, scrolls it and lets the centred card be bought,
// unlocked by video or chosen. Each Update follows the pointer, measures every card's distance
// from the centre, makes the nearest one minButtonNum, eases the strip onto it and then scales and
// fades the cards. Card actions and the video reward rely on minButtonNum, while allowScroll,
// dragging and movingNow_ decide who may move the strip.
void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}
void SetAll(const std::vector<GameObject*>& objects, bool on) {
    for (GameObject* o : objects)
        if (o) o->SetActive(on);
}
float ScreenX(const RectTransform* rt) { return rt->ScreenRect().center().x; }
// The layout is 1280 units high: on a screen 1920 pixels high a unit is 1.5 pixels, so a drag of
// 30 pixels moves the strip 20 units.
float PixelsPerUnit() { return static_cast<float>(Screen::height) / 1280.0f; }
} // namespace

// --- ThemeItem ---

void ThemeItem::OnEnable() {
    if (CoreData::IsOpenTheme(id)) {
        SetAll(lockedIcons, false);
        status = THEME_STATUS::OPENED;
        // Passing false restores the mark silently and leaves the current song's theme as it is.
        if (id == CoreData::GetSelectedTheme("")) SelectTheme(false);
        else SetAll(selectedIcons, false);
    } else {
        SetAll(lockedIcons, true);
        SetAll(selectedIcons, false);
        status = THEME_STATUS::LOCKED;
    }
    if (priceText) priceText->text = std::to_string(RemoteVariables::ThemePrice());
}

// Only opens the theme; the callers choose it afterwards with SelectTheme.
void ThemeItem::Unlock() {
    SetAll(lockedIcons, false);
    CoreData::SetOpenTheme(id, true);
    status = THEME_STATUS::OPENED;
}

void ThemeItem::SelectTheme(bool sound) {
    if (sound && SoundManager::instance) SoundManager::instance->PlaySelect();
    // UnSelectTheme finds the old card through the stored choice, so it must run before
    // SetSelectedTheme. It also comes before this card's icons go on, because this card may itself
    // be the stored one.
    if (list) list->UnSelectTheme();
    SetAll(selectedIcons, true);
    if (CoreData::instance) {
        CoreData::instance->SetSelectedTheme(id);
        // A theme the player picks is the one the song on the home screen plays in.
        if (sound) CoreData::SetSongTheme(CoreData::instance->GetCurrentSong().path, id);
    }
}

// The first tap on an open theme chooses it, a tap on the one already chosen goes back to the home
// screen.
void ThemeItem::Active() {
    if (status == THEME_STATUS::LOCKED) return;
    if (id != CoreData::GetSelectedTheme("")) {
        SelectTheme(true);
        return;
    }
    if (HomeManager::instance) {
        HomeManager::instance->ShowHome();
        if (UIBallList::Instance) UIBallList::Instance->gameObject()->SetActive(false);
    }
    ButtonSound();
}

// An index outside the list counts as not centred. Cards are compared by pointer because Layout
// sorts the list, so a theme's id is not its place.
bool ThemeItem::IsCentred() const {
    return list && list->minButtonNum >= 0 && list->minButtonNum < static_cast<int>(list->bttn.size()) &&
           list->bttn[static_cast<size_t>(list->minButtonNum)] == this;
}

void ThemeItem::PayDiamonds() {
    ButtonSound();
    if (status != THEME_STATUS::LOCKED) return; // bought already: nothing to pay twice
    if (list && !IsCentred()) return; // a faded card's buttons sell nothing
    // A refused payment leaves the card locked and the choice as it was.
    if (!DiamondWallet::Pay(RemoteVariables::ThemePrice())) return;
    Unlock();
    SelectTheme(true);
}

void ThemeItem::PlayVideo() {
    ButtonSound();
    // The reward route unlocks the centred card, not the one that asked, so other cards may not
    // start a video.
    if (list && !IsCentred()) return;
    if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::UNLOCKTHEME, nullptr, true);
}

// --- UIThemeList ---

void UIThemeList::Awake() {
    instance = this;
    Layout();
}

void UIThemeList::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The default theme goes to x = 0 and the others follow in list order. With a spacing of 400, ids
// 2, 0, 1 and default 0, the cards land at 400, 0 and 800, and sorting gives 0, 2, 1.
void UIThemeList::Layout() {
    const int first = RemoteVariables::DefaultTheme();
    float x = cardSpacing;
    for (ThemeItem* item : bttn) {
        if (!item) continue;
        auto* rt = item->GetComponent<RectTransform>();
        item->list = this;
        if (item->id == first) {
            rt->anchoredPosition.x = 0;
            item->transform().SetAsFirstSibling();
        } else {
            rt->anchoredPosition.x = x;
            x += cardSpacing;
        }
    }
    // The sort below reads each card's position, so empty entries must be gone first.
    std::erase(bttn, nullptr);
    std::stable_sort(bttn.begin(), bttn.end(), [](ThemeItem* a, ThemeItem* b) {
        return a->GetComponent<RectTransform>()->anchoredPosition.x < b->GetComponent<RectTransform>()->anchoredPosition.x;
    });
    // Update writes one distance per card by index, so this list must be as long as bttn.
    distance.assign(bttn.size(), 0);
    if (bttn.size() >= 2)
        bttnDistance = static_cast<int>(std::fabs(bttn[1]->GetComponent<RectTransform>()->anchoredPosition.x -
                                                  bttn[0]->GetComponent<RectTransform>()->anchoredPosition.x));
}

// This is the gap in screen pixels, the unit of the distances in Update, whereas bttnDistance is
// in layout units and serves for strip positions.
void UIThemeList::MeasureRealDistance() {
    if (bttn.size() >= 2)
        realDistance =
            std::fabs(ScreenX(bttn[1]->GetComponent<RectTransform>()) - ScreenX(bttn[0]->GetComponent<RectTransform>()));
}

int UIThemeList::IndexOfTheme(int themeId) const {
    for (size_t i = 0; i < bttn.size(); ++i)
        if (bttn[i]->id == themeId) return static_cast<int>(i);
    return -1;
}

// An unknown theme gives -1, which SetSelectedItem ignores; without the effect the strip jumps
// there at once.
void UIThemeList::Start() { SetSelectedItem(IndexOfTheme(CoreData::GetSelectedTheme("")), false); }

void UIThemeList::OnEnable() {
    // The strip stays still after the chosen card was tapped, until the tab shows again.
    allowScroll = true;
    // Makes the next Update style the cards even if the strip has not moved.
    previewAnchored = -1;
    rewardRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::UNLOCKTHEME, AdsManager::RewardRank::Screen, [this](Transform*) {
        if (!gameObject()->IsActiveInHierarchy()) return false;
        UnlockTheme();
        return true;
    });
}

void UIThemeList::OnDisable() {
    AdsManager::RemoveRewardRoute(rewardRoute_);
    // A drag cut off by hiding the tab must not go on at the next showing, nor keep the strip from
    // snapping.
    pointerDragging_ = false;
    dragging = false;
}

void UIThemeList::SetSelectedItem(int num, bool effect) {
    // A flick past either end lands here; with the drag over, Update eases the strip back to the
    // nearest card.
    if (num < 0 || num >= static_cast<int>(bttn.size())) {
        dragging = false;
        return;
    }
    minButtonNum = num;
    // The strip moves against the card's place: with cards 400 apart, card 2 is centred at -800.
    MoveToBttn(-static_cast<float>(num * bttnDistance), effect ? clickSpeed : 0);
}

void UIThemeList::MoveToBttn(float position, float time) {
    if (!allowScroll || !panel) return;
    if (static_cast<bool>(moving_)) StopRoutine(moving_);
    // A stopped routine never reaches its own last line, so the flag is cleared here, or Update
    // would stop snapping.
    movingNow_ = false;
    // No time, or a hidden strip that cannot animate, means a jump to the target.
    if (time <= 0 || !gameObject()->IsActiveInHierarchy()) {
        panel->anchoredPosition.x = position;
        return;
    }
    moving_ = StartRoutine(MoveStrip(panel->anchoredPosition.x, position, time));
}

Routine UIThemeList::MoveStrip(float from, float to, float time) {
    movingNow_ = true;
    for (float t = 0; t < time; t += Time::deltaTime) {
        const float f = Mathf::Clamp01(t / time);
        // The curve starts and ends slowly: a quarter of the way through the time, a move from 0
        // to -400 has reached -62.5, and at half time -200.
        panel->anchoredPosition.x = from + (to - from) * (f * f * (3 - 2 * f));
        co_await Wait::NextFrame();
    }
    // The last frame drawn lies short of the end, so the exact target is set here.
    panel->anchoredPosition.x = to;
    movingNow_ = false;
}

void UIThemeList::StartDrag() {
    dragging = true;
    // A running move would pull the strip away from the finger.
    if (static_cast<bool>(moving_)) StopRoutine(moving_);
    movingNow_ = false;
    startDragAnchored = panel ? panel->anchoredPosition.x : 0;
    startDragTime = Time::time;
}

void UIThemeList::EndDrag() {
    const float x = panel ? panel->anchoredPosition.x : 0;
    const float a = std::fabs(x - startDragAnchored);
    // A short quick swipe would snap back to the same card, so it counts as a flick: with cards
    // 400 apart, 120 units in 0.2 s goes one card on. A slower or longer drag is left to Update,
    // which takes the nearest card.
    if (a > 1 && Time::time - startDragTime < 0.3f && a < static_cast<float>(bttnDistance / 2)) {
        // A flick: one card on, whichever way it went.
        SetSelectedItem(x > startDragAnchored ? minButtonNum - 1 : minButtonNum + 1, true);
        dragging = false;
        return;
    }
    dragging = false;
}

void UIThemeList::FollowPointer() {
    if (!panel || !allowScroll) return;
    const Vector2 p = Input::PointerPosition();
    if (Input::GetPointerDown() && (!dragArea || dragArea->ScreenRect().Contains(p))) {
        pointerDragging_ = true;
        pointerStartX_ = lastPointerX_ = p.x;
        pointerTravel_ = 0;
        StartDrag();
        return;
    }
    if (!pointerDragging_) return;
    if (Input::GetPointer() && !Input::GetPointerUp()) {
        panel->anchoredPosition.x += (p.x - lastPointerX_) / PixelsPerUnit();
        // Keeps the farthest distance from the press, so a drag that returns to its start still
        // does not pass as a tap.
        pointerTravel_ = std::max(pointerTravel_, std::fabs(p.x - pointerStartX_));
        lastPointerX_ = p.x;
        return;
    }
    // The release frame's movement is added before EndDrag measures the drag.
    panel->anchoredPosition.x += (p.x - lastPointerX_) / PixelsPerUnit();
    pointerTravel_ = std::max(pointerTravel_, std::fabs(p.x - pointerStartX_));
    pointerDragging_ = false;
    EndDrag();
}

void UIThemeList::Update() {
    if (!allowScroll || bttn.empty() || !panel) return;
    FollowPointer();
    if (!center) return;
    const float cx = ScreenX(center);
    int nearest = 0;
    for (size_t i = 0; i < bttn.size(); ++i) {
        distance[i] = std::fabs(cx - ScreenX(bttn[i]->GetComponent<RectTransform>()));
        // On a tie the later card wins: exactly between cards 1 and 2, it is 2.
        if (distance[i] <= distance[static_cast<size_t>(nearest)]) nearest = static_cast<int>(i);
    }
    minButtonNum = nearest;
    // Snapping waits while a finger or MoveStrip moves the strip, or they would fight over its
    // position.
    if (!dragging && !movingNow_) {
        const float target = -static_cast<float>(minButtonNum * bttnDistance);
        // At 60 frames a second this covers about a sixth of the remaining way per frame. It would
        // only creep towards the target, so the last 0.05 units are skipped below.
        panel->anchoredPosition.x = Mathf::Lerp(panel->anchoredPosition.x, target, Time::deltaTime * 10);
        if (std::fabs(panel->anchoredPosition.x - target) < 0.05f) panel->anchoredPosition.x = target;
    }
    // Cards are restyled only when the strip has moved; -1 forces it.
    if (panel->anchoredPosition.x != previewAnchored || previewAnchored == -1) {
        for (size_t i = 0; i < bttn.size(); ++i) SetAttributes(static_cast<int>(i), distance[i]);
        previewAnchored = panel->anchoredPosition.x;
    }
}

void UIThemeList::SetAttributes(int i, float d) {
    // The gap is measured at first need. While it is still 0 the cards keep their look, since the
    // divisions below need a positive value.
    if (realDistance <= 0) {
        MeasureRealDistance();
        if (realDistance <= 0) return;
    }
    ThemeItem* item = bttn[static_cast<size_t>(i)];
    const float r = realDistance;
    // A centred card has full size and opacity; halfway to the next place it has 5/6 of its size
    // and half its opacity, and one full gap away 2/3 and none.
    const float s = std::max(0.0f, 1 - d / r / 3);
    item->transform().localScale = {s, s, 1};
    const float alpha = Mathf::Clamp01(1 - d / r);
    for (Text* t : item->texts)
        if (t) t->color.a = alpha;
    for (Image* im : item->images)
        if (im) im->color.a = alpha;
}

void UIThemeList::MapClicked(int num) {
    if (!allowScroll || num < 0 || num >= static_cast<int>(bttn.size())) return;
    if (num != minButtonNum) {
        // A card at the side is only brought to the centre; it takes another tap to act on it.
        SetSelectedItem(num, true);
        return;
    }
    const THEME_STATUS s = bttn[static_cast<size_t>(num)]->status;
    if (s == THEME_STATUS::OPENED || s == THEME_STATUS::CURRENT) {
        // Update returns early from now on, so the strip holds still until OnEnable allows
        // scrolling again.
        allowScroll = false;
        pointerDragging_ = false;
    }
}

void UIThemeList::CardTapped(int num) {
    // The limit is 12 layout units, 18 pixels on a screen 1920 high, so a slightly shaky tap still
    // counts.
    if (pointerTravel_ > 12 * PixelsPerUnit()) return; // the end of a drag, not a tap
    // Read before MapClicked, which may change both values; read afterwards, a side card would act
    // on the tap that only centres it, and an open centred card would not act at all.
    const bool centred = num == minButtonNum && allowScroll;
    MapClicked(num);
    if (centred && num >= 0 && num < static_cast<int>(bttn.size())) bttn[static_cast<size_t>(num)]->Active();
}

// At the last card the strip is nudged a quarter of the spacing, 100 units for 400, and Update
// then eases it back, which shows that the end is reached.
void UIThemeList::NextBtn() {
    if (minButtonNum + 1 < static_cast<int>(bttn.size())) SetSelectedItem(minButtonNum + 1, true);
    else if (panel) MoveToBttn(panel->anchoredPosition.x - static_cast<float>(bttnDistance / 4), clickSpeed / 2);
}

void UIThemeList::PrevBtn() {
    if (minButtonNum > 0) SetSelectedItem(minButtonNum - 1, true);
    else if (panel) MoveToBttn(panel->anchoredPosition.x + static_cast<float>(bttnDistance / 4), clickSpeed / 2);
}

void UIThemeList::UnlockTheme() {
    if (minButtonNum < 0 || minButtonNum >= static_cast<int>(bttn.size())) return;
    // The theme unlocked is the one centred when the reward arrives.
    ThemeItem* item = bttn[static_cast<size_t>(minButtonNum)];
    item->Unlock();
    item->SelectTheme(true);
}

void UIThemeList::UnSelectTheme() {
    const int selected = CoreData::GetSelectedTheme("");
    for (ThemeItem* item : bttn)
        if (item->id == selected)
            for (GameObject* o : item->selectedIcons)
                if (o) o->SetActive(false);
}

void UIThemeList::Close() {
    gameObject()->SetActive(false);
    ButtonSound();
    if (HomeManager::instance) HomeManager::instance->ShowHome();
}

} // namespace pj
