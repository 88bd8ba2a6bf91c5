// DiamondWallet: payments through the top bar, the video gift's cycle.
#include "economy/diamond_wallet.h"

#include "data/configuration.h"
#include "data/core_data.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "services/ads_manager.h"
#include "shell/top_bar.h"
#include "shell/util.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {
// Charges asked of the top bar and not yet credited by it (it waits 0.4 s).
constexpr float kCreditDelay = 0.5f;
int pendingCharge = 0;
float pendingUntil = -1;
DiamondWallet::Step lastStep;

int Balance() { return CoreData::instance ? CoreData::instance->GetDiamonds() : Prefs::Current().GetInt("diamonds", 15); }

void Change(int amount, Income_Type type) {
    if (TopBar::instance) {
        TopBar::instance->UpdateDiamond(amount, type);
    } else if (CoreData::instance) {
        CoreData::instance->IncreaseDiamonds(amount);
    } else {
        Prefs::Current().SetInt("diamonds", Balance() + amount);
    }
}
} // namespace

int DiamondWallet::Available() {
    if (Time::unscaledTime >= pendingUntil) pendingCharge = 0;
    return Balance() - pendingCharge;
}

bool DiamondWallet::Pay(int price) {
    if (price < 0) return false;
    const int available = Available();
    if (available < price) {
        Util::ShowNeedMore(price - available);
        return false;
    }
    // A top bar on screen credits later; until then this charge is not in the balance.
    if (TopBar::instance && TopBar::instance->gameObject()->IsActiveInHierarchy()) {
        pendingCharge += price;
        pendingUntil = Time::unscaledTime + kCreditDelay;
    }
    Change(-price, Income_Type::NONE);
    return true;
}

void DiamondWallet::Credit(int amount, Income_Type type) { Change(amount, type); }

int DiamondWallet::VideoGift() {
    const int gift = Configuration::instance ? Configuration::instance->diamondsVideoBonus : 0;
    return gift > 0 ? gift : RemoteVariables::DiamondsVideoBonus();
}

DiamondWallet::Step DiamondWallet::AdvanceVideoGift() {
    const int base = RemoteVariables::DiamondsVideoBonus();
    Step s;
    s.from = VideoGift();
    s.to = s.from + 5 > 40 ? base : s.from + 5;
    if (Configuration::instance) Configuration::instance->diamondsVideoBonus = s.to;
    return s;
}

void DiamondWallet::InstallVideoGiftStep() {
    // Registered again at each boot, before any dialog: among the first routes it runs first.
    static uint32_t route = 0;
    AdsManager::RemoveRewardRoute(route);
    route = AdsManager::AddRewardRoute(VIDEOREWARD::GETDIAMOND, AdsManager::RewardRank::Popup, [](Transform*) {
        // Moved on here, once: with the shop and the free gifts both open it still grows by 5.
        lastStep = AdvanceVideoGift();
        return false; // the open dialogs show the new gift
    });
}

DiamondWallet::Step DiamondWallet::LastVideoStep() { return lastStep; }

void DiamondWallet::Reset() {
    lastStep = {};
    pendingCharge = 0;
    pendingUntil = -1;
}

} // namespace pj
