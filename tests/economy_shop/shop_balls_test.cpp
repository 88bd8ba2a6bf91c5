// The ball tab through the pointer: which button a locked ball offers, buying one and seeing it
// in the run, a balance below the price, two quick buys on a balance for one, the carousel's
// swipe, snap, idle turn and turn-back, and a stored choice out of range.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/ui_ball_list.h"
#include "economy/zibbet_list_controller.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/economy_shop/shop_fixture.h"

namespace pj {
namespace {

using test::TempDir;

// Prefix of a grid cell's path below the home screen's object. Tests append the ball's id and, if
// needed, a child: kGrid + "3" + "/Lock" is the lock drawn on ball 3.
const std::string kGrid = "Panels/BallList/Grid/Balls/Ball";

// One boot of the game with the ball tab as its subject. `data` stands before `s` because members
// are built in that order: the shop's constructor needs data.path, and the shop is destroyed
// before the folder object.
struct BallTab {
    TempDir data;
    test::Shop s;
    // `before` runs inside Shop's constructor, between opening and closing the settings store and
    // ahead of the boot, so the game starts with what it wrote. A null function skips that step.
    explicit BallTab(std::function<void()> before = nullptr) : s(data.path, {true, std::move(before)}) {}
    // Tests assert on this first: Shows and Carousel dereference what they look up without a null
    // check, so they need the list to exist and the tab to be up.
    bool Open() {
        if (!s.Home() || !s.Tap("TabBar/TabBalls")) return false;
        s.Settle(0.5);
        return UIBallList::Instance && UIBallList::Instance->gameObject()->IsActiveInHierarchy();
    }
    bool Shows(const char* button) { return s.At(std::string("Panels/BallList/Actions/") + button)->IsActiveInHierarchy(); }
    ZibbetListController* Carousel() { return UIBallList::Instance->_zibbetListController; }
};

// The count is captured by value, since the returned lambda runs later, in Shop's constructor,
// when the settings store is open to take it.
auto WithDiamonds(int n) {
    return [n] { Prefs::Current().SetInt("diamonds", n); };
}

TEST(BallTab, ALockedBallOffersItsVideoOrItsPriceAndAnOwnedOneIsChosen) {
    BallTab t;
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "BALL_LIST");
    ASSERT_EQ(UIBallList::Instance->balls.size(), 20u);
    // Starts at 1 because ball 0 is the one owned from the start. It is tapped after the loop,
    // where it must offer Selected in place of a way to buy it.
    for (int id = 1; id < 20; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(t.s.Tap(kGrid + std::to_string(id)));
        // Five of the nineteen locked balls are had by video, the others for diamonds. The two
        // checks below make the buttons exclusive: ball 6 shows Video and hides Purchase, ball 5
        // the reverse.
        const bool video = id == 6 || id == 7 || id == 10 || id == 15 || id == 19;
        EXPECT_EQ(t.Shows("Video"), video);
        EXPECT_EQ(t.Shows("Purchase"), !video);
        EXPECT_FALSE(t.Shows("Selected"));
        EXPECT_TRUE(t.s.At(kGrid + std::to_string(id) + "/Lock")->IsActiveSelf());
        EXPECT_EQ(CoreData::GetSelectedBall(), 0) << "a locked ball is only shown";
    }
    // The loop ended on ball 19, a video ball, so this price is read from a button that is hidden
    // at the moment.
    EXPECT_EQ(t.s.At("Panels/BallList/Actions/Purchase/Text")->GetComponent<Text>()->text, "20");
    ASSERT_TRUE(t.s.Tap(kGrid + "0"));
    EXPECT_TRUE(t.Shows("Selected"));
    EXPECT_FALSE(t.Shows("Purchase") || t.Shows("Video"));
    // The chosen ball tapped again goes back to the song.
    ASSERT_TRUE(t.s.Tap(kGrid + "0"));
    t.s.Settle(0.5);
    EXPECT_TRUE(HomeManager::instance->TabShown(0));
}

TEST(BallTab, ABoughtBallIsPaidOnceChosenAndWornInTheRun) {
    // 100 is enough for five balls at 20, so a second charge for the same ball would not fail for
    // lack of funds: it would show as 60 instead of 80.
    BallTab t(WithDiamonds(100));
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.s.Tap(kGrid + "3"));
    ASSERT_TRUE(t.s.Tap("Panels/BallList/Actions/Purchase"));
    // The counter in the top bar waits 0.4 s before it credits a change; the default 0.8 s lets
    // the charge arrive before the balance is read.
    t.s.Settle();
    EXPECT_EQ(test::Shop::Diamonds(), 80);
    EXPECT_EQ(Prefs::Current().GetInt("diamonds", 0), 80) << "stored";
    EXPECT_TRUE(CoreData::IsOpenBall(3));
    EXPECT_EQ(CoreData::GetSelectedBall(), 3);
    EXPECT_FALSE(t.s.At(kGrid + "3/Lock")->IsActiveSelf());
    EXPECT_TRUE(t.Shows("Selected"));
    EXPECT_EQ(t.s.At(kGrid + "3")->GetComponent<Image>()->color, UIBallList::Instance->selected);
    EXPECT_EQ(t.s.At(kGrid + "0")->GetComponent<Image>()->color, UIBallList::Instance->normal);
    // Another tap on the pay button (hidden now) or through the code pays nothing.
    UIBallList::Instance->PayDiamonds();
    t.s.Settle();
    EXPECT_EQ(test::Shop::Diamonds(), 80);
    ASSERT_TRUE(t.s.Tap("TabBar/TabHome"));
    t.s.Settle(0.5);
    ASSERT_TRUE(t.s.Tap("Panels/HomePanel/Play"));
    ASSERT_TRUE(t.s.InRun());
    // The character is a child object of the run's ball, found by its prefab name, so this checks
    // what is really worn and not just the stored choice.
    EXPECT_EQ(test::Shop::RunCharacter(), "Prefabs/BallCharacter3");
}

TEST(BallTab, ABalanceBelowThePriceOpensTheShopWithTheMissingAmount) {
    // Both sides of the price of 20: 20 - 5 leaves 15 missing, 20 - 19 leaves 1, and a balance of
    // exactly 20 buys and ends at 0.
    const struct {
        int balance;
        bool buys;
        const char* needMore;
    } cases[] = {{5, false, "You need 15 more diamonds"}, {19, false, "You need 1 more diamonds"}, {20, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        // Built anew in each pass, so every balance gets its own folder and boot and no purchase
        // carries over to the next case.
        BallTab t(WithDiamonds(c.balance));
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.s.Tap(kGrid + "3"));
        ASSERT_TRUE(t.s.Tap("Panels/BallList/Actions/Purchase"));
        t.s.Settle();
        EXPECT_EQ(test::Shop::Diamonds(), c.buys ? 0 : c.balance);
        EXPECT_EQ(CoreData::IsOpenBall(3), c.buys);
        EXPECT_EQ(CoreData::GetSelectedBall(), c.buys ? 3 : 0);
        PopupUI* shop = PopupUI::FindOpen("Shop");
        ASSERT_EQ(shop != nullptr, !c.buys);
        // After a purchase no shop dialog is open and `shop` is null, so the checks of its texts
        // below must be skipped.
        if (c.buys) continue;
        EXPECT_EQ(shop->gameObject()->Find("Window/NeedMore")->GetComponent<Text>()->text, c.needMore);
        EXPECT_TRUE(shop->gameObject()->Find("Window/NeedDiamond")->IsActiveSelf());
        EXPECT_EQ(shop->gameObject()->Find("Window/NeedDiamond/Bonus")->GetComponent<Text>()->text, "20 Diamonds");
    }
}

TEST(BallTab, TwoQuickBuysOnABalanceForOneBuyOne) {
    // 30 covers one ball at 20 but not two. If the second buy were judged by the balance still on
    // display, both would pass; the first must leave 10.
    BallTab t(WithDiamonds(30));
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.s.Tap(kGrid + "2"));
    ASSERT_TRUE(t.s.Tap("Panels/BallList/Actions/Purchase"));
    ASSERT_TRUE(t.s.Tap(kGrid + "4")); // before the counter has credited the first charge
    ASSERT_TRUE(t.s.Tap("Panels/BallList/Actions/Purchase"));
    t.s.Settle();
    EXPECT_TRUE(CoreData::IsOpenBall(2));
    EXPECT_FALSE(CoreData::IsOpenBall(4));
    EXPECT_EQ(test::Shop::Diamonds(), 10);
    EXPECT_TRUE(PopupUI::FindOpen("Shop")) << "the second asks for the missing diamonds";
}

TEST(BallTab, AVideoBallUnlocksOnlyWhenTheVideoIsWatched) {
    // Far more than a ball costs, so an unlock that charged diamonds would be possible and would
    // show in the final check of 500.
    BallTab t(WithDiamonds(500));
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.s.Tap(kGrid + "15"));
    ASSERT_TRUE(t.Shows("Video"));
    // Set before the tap, so that the video about to start ends this way. The fixture's ad closes
    // early after 0.05 s of its 0.1 s, well within the second WatchVideo steps.
    t.s.ads->settings.outcome = LocalAdOutcome::Close; // the player leaves the video early
    ASSERT_TRUE(t.s.Tap("Panels/BallList/Actions/Video"));
    t.s.WatchVideo();
    EXPECT_FALSE(CoreData::IsOpenBall(15)) << "a skipped video unlocks nothing";
    // A message dialog may be up after the skipped video. It is closed if present, so that the
    // second tap on Video does not happen beneath it.
    if (PopupUI* m = PopupUI::FindOpen("MessagePopup")) m->Close();
    t.s.Settle(0.5);
    t.s.ads->settings.outcome = LocalAdOutcome::Watch;
    ASSERT_TRUE(t.s.Tap("Panels/BallList/Actions/Video"));
    t.s.WatchVideo();
    EXPECT_TRUE(CoreData::IsOpenBall(15));
    EXPECT_EQ(CoreData::GetSelectedBall(), 15);
    EXPECT_TRUE(t.Shows("Selected"));
    EXPECT_EQ(test::Shop::Diamonds(), 500) << "no diamonds for a video ball";
}

TEST(BallCarousel, ASwipeSnapsTheNearestCharacterToTheCentreAndTheListShowsIt) {
    BallTab t;
    ASSERT_TRUE(t.Open());
    ZibbetListController* z = t.Carousel();
    ASSERT_EQ(z->listCharacter.size(), 20u);
    EXPECT_EQ(z->CurrentIndex(), 0);
    // Both lambdas read the transforms at each call, so the same x(0) gives the resting, the
    // dragged and the snapped position as the test goes on.
    auto x = [&](int i) { return z->listCharacter[static_cast<size_t>(i)]->transform.localPosition.x; };
    auto scale = [&](int i) { return z->listCharacter[static_cast<size_t>(i)]->transform.localScale.x; };
    EXPECT_FLOAT_EQ(x(0), z->centerPoint.x);
    EXPECT_NEAR(scale(0), z->originalScale.x * z->maxScale, 1e-4);
    EXPECT_NEAR(scale(1), z->originalScale.x * z->minScale, 1e-4);
    EXPECT_NEAR(z->listCharacter[0]->transform.localPosition.z, z->centerPoint.z + z->moveForwardAmount, 1e-4);
    // The centred character turns while it waits.
    const Quaternion r0 = z->listCharacter[0]->transform.localRotation;
    t.s.g->StepFor(1.0);
    EXPECT_NEAR(Quaternion::Angle(r0, z->listCharacter[0]->transform.localRotation), z->rotateSpeed, 3);
    // A swipe to the left over the carousel, steady over half a second.
    const Rect band = t.s.At("Panels/BallList/Carousel")->GetComponent<RectTransform>()->ScreenRect();
    const float y = band.center().y;
    // The finger starts 150 pixels right of the centre and makes 30 moves of 12, or 360 pixels in
    // all, ending 210 left of it.
    float fx = band.center().x + 150;
    t.s.g->hb->PressAt(fx, y);
    t.s.g->hb->Step();
    for (int i = 0; i < 30; ++i) {
        fx -= 12;
        t.s.g->hb->DragTo(fx, y);
        t.s.g->hb->Step();
    }
    // Read while the finger is still down: after the release the row snaps, and the movement under
    // the finger could no longer be told from the snap.
    EXPECT_LT(x(0), z->centerPoint.x - 1) << "the row moved with the finger";
    t.s.g->hb->Release();
    t.s.g->StepFor(0.6);
    // Which ball ends up centred is left open. The checks below use `now` as their reference and
    // only require that the row left ball 0.
    const int now = z->CurrentIndex();
    ASSERT_GT(now, 0);
    EXPECT_NEAR(x(now), z->centerPoint.x, 1e-3) << "snapped to the centre";
    // The whole row moves as one: each character keeps its distance from the centred one, so the
    // one two places to the right sits at twice characterSpace.
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(x(i) - x(now), z->characterSpace * static_cast<float>(i - now), 1e-3) << i;
    EXPECT_EQ(UIBallList::Instance->_idSelected, now) << "the list shows the centred ball";
    EXPECT_EQ(UIBallList::Instance->nameText->text,
              LocalizationManager::Text(UIBallList::Instance->nameKeys[static_cast<size_t>(now)]));
    EXPECT_FALSE(t.Shows("Selected")) << "a locked ball";
    // The one that left the centre has turned back to its rest pose.
    EXPECT_NEAR(Quaternion::Angle(z->listCharacter[0]->transform.localRotation, Quaternion::Euler(z->originalRotation)), 0, 0.5);
    // A tap on a grid ball scrolls the row to it.
    ASSERT_TRUE(t.s.Tap(kGrid + "12"));
    t.s.g->StepFor(0.5);
    EXPECT_EQ(z->CurrentIndex(), 12);
    EXPECT_NEAR(x(12), z->centerPoint.x, 1e-3);
}

TEST(BallCarousel, AVerticalDragOrOneOutsideTheBandMovesNothing) {
    BallTab t;
    ASSERT_TRUE(t.Open());
    ZibbetListController* z = t.Carousel();
    const Rect band = t.s.At("Panels/BallList/Carousel")->GetComponent<RectTransform>()->ScreenRect();
    const Rect grid = t.s.At("Panels/BallList/Grid")->GetComponent<RectTransform>()->ScreenRect();
    // A start point and the total travel. The first drag begins inside the band but runs
    // vertically, the second runs horizontally but begins in the grid, 10 pixels inside its edge.
    struct Drag {
        Vector2 from, by;
    } drags[] = {{band.center(), {0, -200}}, {{grid.center().x, grid.y + grid.height - 10}, {-300, 0}}};
    // Both drags share one boot, and ball 0 must be exactly centred after each, so the second also
    // starts from an unmoved row.
    for (const Drag& d : drags) {
        t.s.g->hb->PressAt(d.from.x, d.from.y);
        t.s.g->hb->Step();
        for (int i = 1; i <= 20; ++i) {
            t.s.g->hb->DragTo(d.from.x + d.by.x * static_cast<float>(i) / 20, d.from.y + d.by.y * static_cast<float>(i) / 20);
            t.s.g->hb->Step();
        }
        t.s.g->hb->Release();
        t.s.g->StepFor(0.5);
        EXPECT_FLOAT_EQ(z->listCharacter[0]->transform.localPosition.x, z->centerPoint.x);
        EXPECT_EQ(z->CurrentIndex(), 0);
    }
}

TEST(BallCarousel, AStoredChoiceOutOfRangeStartsAtTheNearestEndAndBreaksNothing) {
    // The twenty balls have ids 0 to 19, so 999 is brought down to 19 and -5 up to 0.
    const struct {
        int stored;
        int shown;
    } cases[] = {{999, 19}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        BallTab t([&] {
            Prefs::Current().SetInt("selected_ball", c.stored);
            // A list of owned ids with damaged entries: empty pieces, a letter, a negative id and
            // a number too large for a 32-bit int. Ball 3 must still count as owned among them.
            Prefs::Current().SetString("balls", ",3,x,,,-1,,99999999999,");
        });
        ASSERT_TRUE(t.Open());
        EXPECT_EQ(t.Carousel()->CurrentIndex(), c.shown);
        EXPECT_EQ(UIBallList::Instance->_idSelected, c.shown);
        EXPECT_TRUE(CoreData::IsOpenBall(3));
        ASSERT_TRUE(t.s.Tap("TabBar/TabHome"));
        t.s.Settle(0.5);
        ASSERT_TRUE(t.s.Tap("Panels/HomePanel/Play"));
        ASSERT_TRUE(t.s.InRun()) << "the run plays with the plain ball";
    }
}

} // namespace
} // namespace pj
