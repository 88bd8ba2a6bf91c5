// DiamondWallet: how the shop, the lists and the gifts pay and charge diamonds (always through
// the top bar's counter, which reports the income) and the growing gift of the diamond video.
// The top bar credits a change 0.4 s after it was asked for; a charge asked for in that time is
// counted here, so two quick buys never take the balance below zero.
// Deliberately no balance of its own: CoreData keeps it.
#pragma once

#include "model/analytic_types.h"

namespace pj {

class DiamondWallet {
public:
    // Balance minus charges the top bar has not yet credited.
    static int Available();
    // Charges `price` when the balance covers it (true); otherwise opens the shop with the
    // missing amount and charges nothing (false).
    static bool Pay(int price);
    // Pays `amount` diamonds of income `type` (a gift, a video).
    static void Credit(int amount, Income_Type type);

    // The diamond video's gift: the stored one, or the tuning base while none is set.
    static int VideoGift();
    // Moves the gift on by 5 (back to the base once it would pass 40); from and to are the
    // gift before and after.
    struct Step {
        int from = 0;
        int to = 0;
    };
    static Step AdvanceVideoGift();
    // The first route of the diamond video (the ads pay the gift): moves the gift on once, then
    // the open dialogs (shop, free gifts) show the step (LastVideoStep). Installed at each boot.
    static void InstallVideoGiftStep();
    static Step LastVideoStep();
    // Forget uncredited charges (a new game in tests).
    static void Reset();
};

} // namespace pj
