// The diamond video: its gift grows by 5 up to 40 and starts again, each video pays the gift
// once (also with the shop and the free gifts both open), and the shop's text counts to it.
#include <gtest/gtest.h>

#include "economy/free_video.h"
#include "economy/shop.h"
#include "engine/ui/graphic.h"
#include "tests/economy_shop/shop_fixture.h"

namespace pj {
namespace {

using test::TempDir;

TEST(VideoGift, EachVideoPaysTheGiftOnceAndTheGiftCyclesUpTo40) {
    TempDir data;
    test::Shop s(data.path);
    ASSERT_TRUE(s.Home());
    ASSERT_TRUE(s.Tap("TopBar/Diamonds/Shop"));
    s.Settle(0.5);
    auto* shop = dynamic_cast<Shop*>(PopupUI::FindOpen("Shop"));
    ASSERT_TRUE(shop);
    EXPECT_EQ(Configuration::instance->GetCurrentLocation(), "SHOP");
    EXPECT_EQ(shop->diamondBonusText->text, "+20");
    EXPECT_FALSE(shop->needMorePanel->IsActiveSelf()) << "opened without a missing amount";
    const int gifts[] = {20, 25, 30, 35, 40, 20, 25};
    for (size_t i = 0; i + 1 < std::size(gifts); ++i) {
        SCOPED_TRACE(i);
        const int before = s.Diamonds();
        ASSERT_TRUE(s.TapIn("Shop", "Window/Watch"));
        s.WatchVideo();
        s.g->StepFor(0.3);
        const std::string counting = shop->diamondBonusText->text;
        s.g->StepFor(0.9);
        EXPECT_EQ(s.Diamonds(), before + gifts[i]);
        EXPECT_EQ(shop->diamondBonusText->text, "+" + std::to_string(gifts[i + 1]));
        if (gifts[i + 1] > gifts[i]) {
            EXPECT_NE(counting, shop->diamondBonusText->text) << "it counts over a second";
        }
    }
}

TEST(VideoGift, WithTheShopAndTheFreeGiftsOpenAVideoPaysOnceAndGrowsTheGiftOnce) {
    TempDir data;
    test::Shop s(data.path);
    ASSERT_TRUE(s.Home());
    ASSERT_TRUE(s.Tap("TopBar/FreeVideo"));
    s.Settle(0.5);
    ASSERT_TRUE(Util::ShowPopUp("Shop"));
    s.Settle(0.5);
    FreeVideo* f = FreeVideo::instance;
    ASSERT_TRUE(f && f->IsOpen() && PopupUI::FindOpen("Shop"));
    FreeVideoItem* gem = nullptr;
    for (FreeVideoItem* e : f->buttonList)
        if (e->type == FREEVIDEO_TYPE::DIAMOND) gem = e;
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->title->text, "20 Diamonds");
    const int before = s.Diamonds();
    gem->Button_Click(); // under the shop's window: as the list's button would
    s.WatchVideo();
    s.Settle(1.3);
    EXPECT_EQ(s.Diamonds(), before + 20);
    EXPECT_EQ(Configuration::instance->diamondsVideoBonus, 25);
    EXPECT_EQ(gem->title->text, "25 Diamonds");
    EXPECT_EQ(dynamic_cast<Shop*>(PopupUI::FindOpen("Shop"))->diamondBonusText->text, "+25");
    // The free gifts closed: the next video from the shop still pays, and grows the gift once.
    f->Close();
    s.Settle(0.5);
    EXPECT_EQ(Configuration::instance->showFreeGifts, Configuration::FreeGifts::CLOSE);
    ASSERT_TRUE(s.TapIn("Shop", "Window/Watch"));
    s.WatchVideo();
    s.Settle(1.3);
    EXPECT_EQ(s.Diamonds(), before + 45);
    EXPECT_EQ(Configuration::instance->diamondsVideoBonus, 30);
}

} // namespace
} // namespace pj
