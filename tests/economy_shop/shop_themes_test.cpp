// The theme tab through the pointer: the strip's order and centring, next and previous with
// the overshoot at the end, a flick against a slow drag, buying and choosing a theme and playing
// in it, a theme through a rewarded video, and a balance below the price.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/ui_theme_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tuning/remote_variables.h"
#include "tests/economy_shop/shop_fixture.h"

namespace pj {
namespace {

using test::TempDir;

// The tuning's default theme (read before the boot, the tuning values are not loaded yet).
constexpr int kDefaultTheme = 5;

// One boot of the game with the theme tab as its subject. The helpers speak of cards by their
// position in the strip, which differs from the theme's id, because the default theme comes first.
struct ThemeTab {
    TempDir data;
    test::Shop s;
    explicit ThemeTab(std::function<void()> before = nullptr) : s(data.path, {true, std::move(before)}) {}
    bool Open() {
        if (!s.Home() || !s.Tap("TabBar/TabThemes")) return false;
        s.Settle(0.6);
        // kDefaultTheme is used in settings written before the tuning is loaded. This check after
        // the boot reports it if the constant and the tuning drift apart.
        EXPECT_EQ(RemoteVariables::DefaultTheme(), kDefaultTheme);
        return L() && L()->gameObject()->IsActiveInHierarchy();
    }
    // Null until the list exists. The other helpers dereference it unchecked, so they may be
    // called only after Open has returned true.
    static UIThemeList* L() { return UIThemeList::instance; }
    static float StripX() { return L()->panel->anchoredPosition.x; }
    // A position from 0 to 7, not a theme id. Use Card(Centred())->id to get the theme.
    static int Centred() { return L()->minButtonNum; }
    ThemeItem* Card(int index) { return L()->bttn[static_cast<size_t>(index)]; }
    // Objects are named by id, not by position: with the default theme 5 in front, position 0
    // gives a path ending in "Theme5".
    std::string CardPath(int index) { return "Panels/ThemeList/Strip/Panel/Theme" + std::to_string(Card(index)->id); }
    // A horizontal drag on the strip: `dx` pixels in `frames` frames.
    void Drag(float dx, int frames) {
        const Rect r = L()->dragArea->ScreenRect();
        const Vector2 c = r.center();
        // Press and moves use the same offset of 200 from the strip's centre, so the drag stays
        // purely horizontal.
        s.g->hb->PressAt(c.x, c.y + 200);
        s.g->hb->Step();
        for (int i = 1; i <= frames; ++i) {
            // Equal steps per frame, so `frames` sets the speed: -100 pixels in 4 frames go to
            // -25, -50, -75 and -100.
            s.g->hb->DragTo(c.x + dx * static_cast<float>(i) / static_cast<float>(frames), c.y + 200);
            s.g->hb->Step();
        }
        s.g->hb->Release();
        // One more frame lets the game see the release; the slide to a card only follows from
        // there, so callers settle before they read the position.
        s.g->hb->Step();
    }
};

TEST(ThemeTab, CardsRunFromTheDefaultThemeAndTheChosenOneIsCentred) {
    ThemeTab t([] { Prefs::Current().SetInt("selected_theme", 2); });
    ASSERT_TRUE(t.Open());
    UIThemeList* l = ThemeTab::L();
    ASSERT_EQ(l->bttn.size(), 8u);
    EXPECT_EQ(t.Card(0)->id, RemoteVariables::DefaultTheme());
    for (size_t i = 0; i < 8; ++i) {
        // Cards lie 260 strip units apart, starting at 0, so the one at position 3 sits at 780.
        EXPECT_FLOAT_EQ(l->bttn[i]->GetComponent<RectTransform>()->anchoredPosition.x, 260.0f * static_cast<float>(i));
        EXPECT_EQ(l->bttn[i]->list, l);
    }
    EXPECT_EQ(l->bttnDistance, 260);
    EXPECT_EQ(t.Card(ThemeTab::Centred())->id, 2);
    // The strip moves left to bring a card to the middle, so centring position 2 puts it at -520.
    // All later position checks use this rule.
    EXPECT_FLOAT_EQ(ThemeTab::StripX(), -260.0f * static_cast<float>(ThemeTab::Centred()));
    // The centred card is whole; a neighbour a card away is smaller and faded out.
    ThemeItem* mid = t.Card(ThemeTab::Centred());
    ThemeItem* next = t.Card(ThemeTab::Centred() + 1);
    EXPECT_NEAR(mid->transform().localScale.x, 1, 1e-3);
    EXPECT_NEAR(next->transform().localScale.x, 2.0f / 3, 1e-3);
    EXPECT_NEAR(mid->images[0]->color.a, 1, 1e-3);
    EXPECT_NEAR(next->images[0]->color.a, 0, 1e-3);
    // Owned: theme 0 and the default; the chosen one shows its check.
    for (ThemeItem* c : l->bttn) {
        SCOPED_TRACE(c->id);
        const bool owned = c->id == 0 || c->id == RemoteVariables::DefaultTheme() || c->id == 2;
        // Being the stored choice does not open a theme: theme 2 is centred here, yet it is
        // expected to be locked like the rest, with only theme 0 and the default open.
        EXPECT_EQ(c->status == THEME_STATUS::LOCKED, !(c->id == 0 || c->id == RemoteVariables::DefaultTheme()));
        EXPECT_EQ(c->selectedIcons[0]->IsActiveSelf(), c->id == 2 && owned && c->status != THEME_STATUS::LOCKED);
    }
}

TEST(ThemeTab, StoredChoicesOutOfRangeShowAThemeThatExistsAndBreakNothing) {
    // Six boots: each owned list, whether empty, out of range, malformed or too large for an int,
    // is paired with a stored choice above and one below the valid ids 0 to 7.
    for (const char* owned : {"", ",42,,-3,,x,", ",99999999999999,"}) {
        for (int stored : {42, -1}) {
            SCOPED_TRACE(std::string(owned) + " / " + std::to_string(stored));
            ThemeTab t([&] {
                Prefs::Current().SetInt("selected_theme", stored);
                Prefs::Current().SetString("themes", owned);
                Prefs::Current().SetString("ThemeArray", "3,x,,9");
            });
            ASSERT_TRUE(t.Open());
            // Any existing theme will do, so only the range is checked, not which card the list
            // falls back to.
            const int shown = t.Card(ThemeTab::Centred())->id;
            EXPECT_GE(shown, 0);
            EXPECT_LT(shown, 8);
            // None of the stored lists contains a usable id, so ownership must come down to theme
            // 0 and the default.
            for (ThemeItem* c : ThemeTab::L()->bttn)
                EXPECT_EQ(c->status == THEME_STATUS::LOCKED, !(c->id == 0 || c->id == kDefaultTheme)) << c->id;
            ASSERT_TRUE(t.s.Tap("TabBar/TabHome"));
            t.s.Settle(0.5);
            ASSERT_TRUE(t.s.Tap("Panels/HomePanel/Play"));
            ASSERT_TRUE(t.s.InRun());
        }
    }
}

TEST(ThemeTab, NextAndPreviousMoveOneCardAndTheEndsOvershootAQuarterAndComeBack) {
    // The default theme is the first card, so choosing it starts the strip at position 0, from
    // which the steps below are counted.
    ThemeTab t([] { Prefs::Current().SetInt("selected_theme", kDefaultTheme); });
    ASSERT_TRUE(t.Open());
    ASSERT_EQ(ThemeTab::Centred(), 0);
    ASSERT_TRUE(t.s.Tap("Panels/ThemeList/Next"));
    t.s.Settle(0.6);
    EXPECT_EQ(ThemeTab::Centred(), 1);
    EXPECT_FLOAT_EQ(ThemeTab::StripX(), -260);
    ASSERT_TRUE(t.s.Tap("Panels/ThemeList/Prev"));
    t.s.Settle(0.6);
    EXPECT_EQ(ThemeTab::Centred(), 0);
    ASSERT_TRUE(t.s.Tap("Panels/ThemeList/Prev")) << "before the first card";
    // The overshoot is gone by the time the strip rests, so the furthest point is collected frame
    // by frame. Beyond the first card the strip moves to positive x, hence the maximum.
    float most = ThemeTab::StripX();
    for (int i = 0; i < 30; ++i) {
        t.s.g->hb->Step();
        most = std::max(most, ThemeTab::StripX());
    }
    // 260 / 4 = 65. The tolerance of 2 allows for a peak that falls between two frames.
    EXPECT_NEAR(most, 65, 2) << "a quarter card past the end";
    t.s.Settle(1.0);
    EXPECT_NEAR(ThemeTab::StripX(), 0, 0.1f) << "and back";
    // Eight taps for seven steps: the seventh reaches position 7, and the eighth has no card to go
    // to, so it overshoots and returns.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(t.s.Tap("Panels/ThemeList/Next"));
        t.s.Settle(0.5);
    }
    t.s.Settle(1.0);
    EXPECT_EQ(ThemeTab::Centred(), 7) << "the last card, after its overshoot";
    EXPECT_NEAR(ThemeTab::StripX(), -7 * 260.0f, 0.1f);
}

TEST(ThemeTab, AQuickShortFlickMovesOneCardAndOtherDragsLandOnTheNearestCard) {
    // 100 units in 6 frames (0.1 s) is a flick and moves one card; over 24 frames it is a slow
    // drag, and being less than half a card, 130, it falls back to 0. 300 is 1.15 cards and lands
    // on 1, 400 is 1.54 cards and lands on 2.
    const struct {
        float units; // strip units dragged to the left (a card is 260)
        int frames; // at 60 frames a second
        int centred;
    } cases[] = {{100, 6, 1}, {100, 24, 0}, {300, 6, 1}, {400, 30, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.units) + " in " + std::to_string(c.frames) + " frames");
        ThemeTab t([] { Prefs::Current().SetInt("selected_theme", kDefaultTheme); });
        ASSERT_TRUE(t.Open());
        // Drag takes screen pixels, so strip units are scaled by the screen's height over 1280: at
        // a height of 640, 100 units are 50 pixels. The minus sign drags left, towards later
        // cards.
        t.Drag(-c.units * static_cast<float>(Screen::height) / 1280, c.frames);
        t.s.Settle(1.0);
        EXPECT_EQ(ThemeTab::Centred(), c.centred);
        EXPECT_NEAR(ThemeTab::StripX(), -260.0f * static_cast<float>(c.centred), 0.1f);
    }
}

TEST(ThemeTab, ABoughtThemeIsChosenAndTheSongPlaysInIt) {
    ThemeTab t([] {
        Prefs::Current().SetInt("diamonds", 50);
        Prefs::Current().SetInt("selected_theme", kDefaultTheme);
    });
    ASSERT_TRUE(t.Open());
    for (int i = 0; i < 2; ++i) { // past theme 0, which every player owns
        ASSERT_TRUE(t.s.Tap("Panels/ThemeList/Next"));
        t.s.Settle(0.6);
    }
    // The position is fixed by the two taps on Next, while the theme there depends on the strip's
    // order, so the id is read from the card for the later checks.
    ThemeItem* card = t.Card(2);
    ASSERT_EQ(card->status, THEME_STATUS::LOCKED);
    const int theme = card->id;
    // The faded neighbour's buttons sell nothing.
    ThemeItem* far = t.Card(3);
    // Called directly because the point is the card's own refusal, not whether a tap reaches it.
    // The balance of 50 would cover the price, so being off centre is what stops the sale.
    far->PayDiamonds();
    t.s.Settle();
    EXPECT_EQ(far->status, THEME_STATUS::LOCKED);
    EXPECT_EQ(test::Shop::Diamonds(), 50);
    ASSERT_TRUE(t.s.Tap(t.CardPath(2) + "/Buy"));
    t.s.Settle();
    EXPECT_EQ(test::Shop::Diamonds(), 30);
    EXPECT_TRUE(CoreData::IsOpenTheme(theme));
    EXPECT_EQ(card->status, THEME_STATUS::OPENED);
    EXPECT_EQ(CoreData::GetSelectedTheme(""), theme);
    EXPECT_TRUE(card->selectedIcons[0]->IsActiveSelf());
    EXPECT_FALSE(t.Card(0)->selectedIcons[0]->IsActiveSelf()) << "the old choice lets go";
    EXPECT_FALSE(t.s.At(t.CardPath(2) + "/Buy")->IsActiveSelf());
    EXPECT_EQ(CoreData::GetSelectedTheme(CoreData::instance->GetCurrentSong().path), theme) << "the song on the home screen";
    // The second theme owned completes a challenge: its dialog comes up, closed here.
    ASSERT_TRUE(t.s.TapIn("AchievementPopUp", "Window/Close"));
    // Gives the dialog time to go away, so that the tap on the card below does not land under it.
    t.s.Settle(0.6);
    // The chosen card tapped goes home; Play opens the song in that theme.
    ASSERT_TRUE(t.s.Tap(t.CardPath(2)));
    t.s.Settle(0.6);
    EXPECT_TRUE(HomeManager::instance->TabShown(0));
    ASSERT_TRUE(t.s.Tap("Panels/HomePanel/Play"));
    ASSERT_TRUE(t.s.InRun());
    // Each theme is played in a scene of its own, named by the id, so the active scene proves
    // which theme the run uses.
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme" + std::to_string(theme));
}

TEST(ThemeTab, AWatchedVideoUnlocksTheCentredThemeAndTooFewDiamondsOpenTheShop) {
    ThemeTab t([] {
        Prefs::Current().SetInt("diamonds", 3);
        Prefs::Current().SetInt("selected_theme", kDefaultTheme);
    });
    ASSERT_TRUE(t.Open());
    // Card 2 must be centred before its buttons are used, since a card off centre sells nothing.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(t.s.Tap("Panels/ThemeList/Next"));
        t.s.Settle(0.6);
    }
    ASSERT_TRUE(t.s.Tap(t.CardPath(2) + "/Buy"));
    t.s.Settle();
    EXPECT_EQ(t.Card(2)->status, THEME_STATUS::LOCKED);
    EXPECT_EQ(test::Shop::Diamonds(), 3);
    PopupUI* shop = PopupUI::FindOpen("Shop");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->gameObject()->Find("Window/NeedMore")->GetComponent<Text>()->text, "You need 17 more diamonds");
    // The shop is closed again so that the card's Video button can be tapped. The balance has not
    // changed, so only the video can open the theme now.
    ASSERT_TRUE(t.s.g->Tap(shop->gameObject(), "Window/Close"));
    t.s.Settle(0.5);
    ASSERT_TRUE(t.s.Tap(t.CardPath(2) + "/Video"));
    t.s.WatchVideo();
    EXPECT_EQ(t.Card(2)->status, THEME_STATUS::OPENED);
    EXPECT_EQ(CoreData::GetSelectedTheme(""), t.Card(2)->id);
    EXPECT_EQ(test::Shop::Diamonds(), 3);
}

} // namespace
} // namespace pj

namespace pj {
namespace {

// A new player earns what a ball and a theme cost from the gifts, buys both and plays with them.
TEST(EconomyJourney, GiftsPayForABallAndAThemeThatTheNextRunShows) {
    TempDir data;
    // Here the daily gift is left untaken, unlike in the other tests, so its dialog is open on the
    // home screen and can be claimed.
    test::Shop s(data.path, {false, [] { Prefs::Current().SetInt("selected_theme", kDefaultTheme); }});
    ASSERT_TRUE(s.Home());
    ASSERT_EQ(test::Shop::Diamonds(), 15) << "a fresh balance";
    ASSERT_TRUE(s.TapIn("DailyGift", "Window/Buttons/Claim")); // day 1: 10
    s.Settle();
    ASSERT_TRUE(s.Tap("TopBar/Diamonds/Shop"));
    s.Settle(0.5);
    ASSERT_TRUE(s.TapIn("Shop", "Window/Watch")); // the video gift: 20
    s.WatchVideo();
    s.Settle(1.2);
    ASSERT_TRUE(s.TapIn("Shop", "Window/Close"));
    s.Settle(0.5);
    // 15 at the start, 10 from the daily gift and 20 from the video make 45, enough for a ball and
    // a theme at 20 each with 5 left over.
    ASSERT_EQ(test::Shop::Diamonds(), 45);
    ASSERT_TRUE(s.Tap("TabBar/TabBalls"));
    s.Settle(0.5);
    ASSERT_TRUE(s.Tap("Panels/BallList/Grid/Balls/Ball8"));
    ASSERT_TRUE(s.Tap("Panels/BallList/Actions/Purchase"));
    // Lets the ball's charge reach the balance before the theme is bought, so the second purchase
    // is judged on 25.
    s.Settle();
    ASSERT_TRUE(s.Tap("TabBar/TabThemes"));
    s.Settle(0.6);
    // Three taps centre position 3, the same card that is taken from bttn[3] below; the two
    // numbers must change together.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.Tap("Panels/ThemeList/Next"));
        s.Settle(0.6);
    }
    ThemeItem* card = UIThemeList::instance->bttn[3];
    ASSERT_TRUE(s.Tap(card->gameObject()->Find("Buy")));
    s.Settle();
    EXPECT_EQ(test::Shop::Diamonds(), 5);
    const int theme = card->id;
    ASSERT_TRUE(s.TapIn("AchievementPopUp", "Window/Close")); // the second theme owned: a challenge
    s.Settle(0.6);
    ASSERT_TRUE(s.Tap(card->gameObject())); // the chosen card: home
    s.Settle(0.6);
    ASSERT_TRUE(s.Tap("Panels/HomePanel/Play"));
    ASSERT_TRUE(s.InRun());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Theme" + std::to_string(theme));
    EXPECT_EQ(test::Shop::RunCharacter(), "Prefabs/BallCharacter8");
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), 5) << "the store agrees";
}

} // namespace
} // namespace pj
