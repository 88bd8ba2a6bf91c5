// RateUs: the three answers.
#include "shell/rate_us.h"

#include "engine/prefs.h"
#include "shell/util.h"

namespace pj {

// Records the player's answer and closes: Later raises RateLater by one and zeroes PlayCount,
// while Never overwrites RateLater with 99.
void RateUs::Rate() {
    Util::RateUs();
    Close();
}

void RateUs::Later() {
    Prefs& prefs = Prefs::Current();
    prefs.SetInt("RateLater", prefs.GetInt("RateLater", 0) + 1);
    prefs.SetInt("PlayCount", 0);
    Close();
}

void RateUs::Never() {
    Prefs::Current().SetInt("RateLater", 99);
    Close();
}

} // namespace pj
