// DailyGift: preparing the tiles, the claim, the countdown.
#include "economy/daily_gift.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "economy/diamond_wallet.h"
#include "economy/gift_clock.h"
#include "economy/ui_ball_list.h"
#include "engine/random.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"

namespace pj {

// Runs the streak dialog from one number, activedDay: the claimable tile's index, or -1 while
// there is nothing to claim. Prepare takes it from GiftClock at start and paints the tiles; Claim
// uses it up, pays, and stores the step with its time. Update watches the same number and shows
// the countdown once it is -1.
int DailyGift::GetActiveDay() { return GiftClock::DailyGiftActiveDay(); }

void DailyGift::Awake() {
    instance = this;
    location = LOCATION_NAME::DAILY_GIFT;
    PopupUI::Awake();
}

void DailyGift::OnDestroy() {
    if (instance == this) instance = nullptr;
    PopupUI::OnDestroy();
}

void DailyGift::Start() { Prepare(); }

void DailyGift::Prepare() {
    activedDay = GetActiveDay();
    // At step 0 a new streak begins, so no tile is marked whatever step is stored. Otherwise tiles
    // 0 to m are marked: a stored step of 1 marks the first two.
    int m = activedDay == 0 ? -1 : Configuration::GetDailyGiftNumber();
    if (m >= kSteps) m = kSteps - 1; // a stored step out of range marks no more than the five
    if (activedDay >= 0 && days[activedDay] && diamonEffect) {
        diamonEffect->transform.SetParent(&days[activedDay]->transform, false);
        diamonEffect->transform.SetAsFirstSibling(); // behind the tile's contents
        diamonEffect->SetActive(true);
    } else if (diamonEffect) {
        diamonEffect->SetActive(false);
    }
    if (claimBtn) claimBtn->SetActive(activedDay >= 0);
    for (int i = 0; i <= m; ++i) ReceivedDay(i);
}

void DailyGift::ReceivedDay(int index) {
    GameObject* tile = days[index];
    if (!tile) return;
    if (auto* im = tile->GetComponent<Image>()) im->color = receivedColor;
    if (GameObject* check = tile->Find("Received")) check->SetActive(true);
}

std::string DailyGift::CountDown(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[48];
    // Counts to 23:59:59, so 21:15:30 gives "02 : 44 : 29". A leap second (tm_sec 60) is read as
    // 59 to keep the last field from going negative.
    std::snprintf(buf, sizeof buf, "%02d : %02d : %02d", 23 - tm.tm_hour, 59 - tm.tm_min, 59 - (tm.tm_sec > 59 ? 59 : tm.tm_sec));
    return buf;
}

void DailyGift::Update() {
    if (activedDay == -1 && countDownText) {
        countDownText->text = CountDown(GiftClock::Now());
        if (!countDownText->gameObject()->IsActiveSelf()) countDownText->gameObject()->SetActive(true);
    }
}

void DailyGift::Claim() {
    if (diamonEffect) diamonEffect->SetActive(false);
    if (activedDay < 0 || activedDay >= kSteps) return;
    // Kept aside because activedDay is reset on the next line, which also lets Update start the
    // countdown while the dialog stays open.
    const int step = activedDay;
    activedDay = -1; // a second tap in the same frames claims nothing
    ReceivedDay(step);
    if (step == kSteps - 1) {
        const int balls = CoreData::instance ? static_cast<int>(CoreData::instance->ballCharacterPrefabs.size()) : 0;
        std::vector<int> lacking;
        // Ball 0 is left out of the draw. With four balls and ball 2 open, lacking is {1, 3}.
        for (int id = 1; id < balls; ++id)
            if (!CoreData::IsOpenBall(id)) lacking.push_back(id);
        if (!lacking.empty()) {
            const int id = lacking[static_cast<size_t>(Random::Range(0, static_cast<int>(lacking.size())))];
            rewardedBall = id;
            if (ballPreview && days[step]) {
                if (GameObject* copy = ballPreview(&days[step]->transform)) {
                    copy->SetActive(true);
                    if (auto* im = copy->GetComponent<Image>()) im->sprite = UIBallList::PictureOf(id);
                    if (copy->transform.ChildCount() > 0)
                        if (auto* ps = copy->transform.GetChild(0)->gameObject()->GetComponent<ParticleSystem>()) ps->Play();
                }
            }
            CoreData::SetOpenBall(id, true);
            if (GameObject* image = days[step]->Find("Image")) image->SetActive(false);
            // Switched off at the top of Claim; lit again here to set off the new ball.
            if (diamonEffect) diamonEffect->SetActive(true);
        } else {
            DiamondWallet::Credit(kAllBallsDiamonds, Income_Type::DAILY_GIFT);
        }
    } else if (days[step]) {
        // The tile's own text is the amount: "50" pays 50. A missing child, or text that does not
        // begin with a number, leaves 0.
        int amount = 0;
        if (GameObject* d = days[step]->Find("diamond"))
            if (auto* t = d->GetComponent<Text>()) amount = std::atoi(t->text.c_str());
        DiamondWallet::Credit(amount, Income_Type::DAILY_GIFT);
    }
    // Stored for both kinds of step, after the payment and before the dialog may close.
    Configuration::SetDailyGift(step, Configuration::DateTimeText(GiftClock::Now()));
    if (step == kSteps - 1) {
        if (SoundManager::instance) SoundManager::instance->PlayGameButton();
        if (claimBtn) {
            claimBtn->SetActive(false);
            if (Transform* parent = claimBtn->transform.Parent())
                if (Transform* close = parent->Find("Close")) close->gameObject()->SetActive(true);
        }
    } else {
        Close();
    }
}

} // namespace pj
