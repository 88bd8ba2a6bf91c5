// AuthClient: cloud sign-in and its refresh before expiry; see the header.
#include "services/cloud/auth_client.h"

#include "services/cloud/cloud_log.h"

#include <algorithm>

namespace pj {

using nlohmann::json;

// Signs in with the social token and keeps the resulting ID token fresh in every attached
// database. SignIn posts the token, checks the answer and passes the result to Finished, which
// stores the session and hands it on, or sets the earliest retry time. Step repeats SignIn near
// expiry or after a database reports a refused token; it relies on the caller passing the same
// clock everywhere.
AuthClient::AuthClient(CloudSettings settings) : http_(std::move(settings)) {}

AuthClient::~AuthClient() {
    // dbs_ and dbListeners_ run in parallel, so index i pairs a database with its listener. The
    // listeners capture `this` and must go before the client does.
    for (std::size_t i = 0; i < dbs_.size(); ++i) dbs_[i]->OnTokenRefused.RemoveListener(dbListeners_[i]);
    cloud::ForgetSecret(socialToken_);
    cloud::ForgetSecret(session_.idToken);
}

void AuthClient::Attach(CloudDatabase& db) {
    if (std::find(dbs_.begin(), dbs_.end(), &db) != dbs_.end()) return;
    dbs_.push_back(&db);
    // The listener only raises a flag, so the new sign-in starts from a later Step, not from
    // inside the database's answer handling.
    dbListeners_.push_back(db.OnTokenRefused.AddListener([this] { refreshWanted_ = true; }));
    if (SignedIn()) db.SetIdToken(session_.idToken);
}

void AuthClient::Detach(CloudDatabase& db) {
    auto it = std::find(dbs_.begin(), dbs_.end(), &db);
    if (it == dbs_.end()) return;
    // The index is taken before erase invalidates the iterator; both vectors then lose the same
    // position and stay paired.
    const std::size_t i = static_cast<std::size_t>(it - dbs_.begin());
    db.OnTokenRefused.RemoveListener(dbListeners_[i]);
    dbs_.erase(it);
    dbListeners_.erase(dbListeners_.begin() + static_cast<std::ptrdiff_t>(i));
}

void AuthClient::SignIn(const std::string& socialToken, double now, std::function<void(const SignInResult&)> handler) {
    if (socialToken != socialToken_) {
        cloud::ForgetSecret(socialToken_);
        socialToken_ = socialToken;
        cloud::RememberSecret(socialToken_);
    }
    signingIn_ = true;
    // Cleared when asking, not when answered: a 401 that arrives during this sign-in sets it again
    // and leads to another refresh.
    refreshWanted_ = false;
    askedAt_ = now;
    const json body = {{"accessToken", socialToken}};
    http_.Send(WebRequest::Method::Post, http_.settings().baseUrl + "/auth/signin",
               body.dump(-1, ' ', false, json::error_handler_t::replace), {}, "AuthClient.SignIn",
               [this, now, handler = std::move(handler)](CloudAnswer& a) {
                   SignInResult r;
                   r.status = a.status;
                   if (r.status.ok()) {
                       const json& b = a.body;
                       const auto text = [&](const char* k) {
                           auto it = b.is_object() ? b.find(k) : b.end();
                           return it != b.end() && it->is_string() ? it->get<std::string>() : std::string();
                       };
                       r.session.auId = text("auId");
                       r.session.idToken = text("idToken");
                       r.session.displayName = text("displayName");
                       r.session.socialId = text("socialId");
                       auto exp = b.is_object() ? b.find("expiresIn") : b.end();
                       const double life = exp != b.end() && exp->is_number() ? exp->get<double>() : 0;
                       if (r.session.auId.empty() || r.session.idToken.empty() || !(life > 0)) {
                           r.status = {CloudError::BadAnswer, a.status.httpStatus,
                                       "AuthClient.SignIn: answer without auId, token or expiry"};
                           r.session = {};
                       } else {
                           // Counted from the asking time: asked at 100 with a life of 3600 gives
                           // 3700, even if the answer came at 103.
                           r.session.expiresAt = now + life;
                           lifetime_ = life;
                       }
                   }
                   // Finished runs first, so the handler already sees the new session and
                   // databases holding the new token.
                   Finished(r);
                   if (handler) handler(r);
               });
}

void AuthClient::Finished(const SignInResult& r) {
    signingIn_ = false;
    if (!r.status.ok()) {
        cloud::LogWarn("Pondjump " + r.status.message);
        // The delay also runs from the asking time, so a slow answer uses up part of it.
        retryAt_ = askedAt_ + backoff_.NextDelay();
        // A social token the provider no longer takes cannot refresh anything: stop asking.
        if (r.status.code == CloudError::Unauthorized) {
            cloud::ForgetSecret(socialToken_);
            socialToken_.clear();
        }
        // A failed first sign-in raises no event; only its handler hears of it.
        if (SignedIn()) OnRefreshFailed.Invoke(r.status);
        return;
    }
    backoff_.Reset();
    cloud::ForgetSecret(session_.idToken);
    session_ = r.session;
    cloud::RememberSecret(session_.idToken);
    // Databases get the token before OnSession, so its listeners can read and write at once.
    for (CloudDatabase* db : dbs_) db->SetIdToken(session_.idToken);
    OnSession.Invoke(session_);
}

// A life of 3600 s gives 300 (360 capped), 600 gives 60, and 120 gives 30 (12 raised).
double AuthClient::RefreshMargin() const { return std::clamp(lifetime_ / 10, 30.0, 300.0); }

bool AuthClient::NeedsRefresh(double now) const {
    // Without a social token nothing can be renewed, so this outranks even a refused token.
    if (socialToken_.empty()) return false;
    if (refreshWanted_) return true;
    return SignedIn() && now >= session_.expiresAt - RefreshMargin();
}

void AuthClient::Step(double now) {
    if (signingIn_ || !NeedsRefresh(now) || now < retryAt_) return;
    SignIn(socialToken_, now);
}

} // namespace pj
