// AuthClient: turns the social access token into a cloud identity: signs in (auId, ID token
// and its expiry), keeps the ID token of attached databases current, and signs in again
// before the token expires (or at once after a 401). Time is given by the caller (the frame
// clock's real seconds), so it runs the same headless. Deliberately no stored credentials:
// the social token lives in memory only; persisting it is the identity controller's choice.
#pragma once

#include "engine/event.h"
#include "services/cloud/cloud_database.h"

#include <functional>
#include <string>
#include <vector>

namespace pj {

struct CloudSession {
    std::string auId; // the cloud user id: the record's key
    std::string displayName;
    std::string socialId;
    std::string idToken; // never logged
    double expiresAt = 0; // on the caller's clock
};

class AuthClient {
public:
    struct SignInResult {
        CloudStatus status;
        CloudSession session;
    };

    explicit AuthClient(CloudSettings settings);
    ~AuthClient();
    AuthClient(const AuthClient&) = delete;
    AuthClient& operator=(const AuthClient&) = delete;

    // `now`: seconds on the caller's clock; the expiry is counted from the moment of asking.
    void SignIn(const std::string& socialToken, double now, std::function<void(const SignInResult&)> handler = {});

    bool SignedIn() const { return !session_.idToken.empty(); }
    const CloudSession& session() const { return session_; }

    // The database gets the ID token now and after every refresh, and asks for a refresh
    // when it is answered 401. The database must outlive this client or be detached.
    void Attach(CloudDatabase& db);
    void Detach(CloudDatabase& db);

    // Call once per frame (or on a timer): signs in again when the token is within the
    // refresh margin of its expiry, or after a 401, with back-off after failures.
    void Step(double now);
    bool NeedsRefresh(double now) const;
    double RefreshMargin() const; // a tenth of the token's life, 30 s to 300 s

    // After each sign-in that worked (first or refresh).
    Event<const CloudSession&> OnSession;
    // A refresh that failed; a 401 here means the social token itself is no longer good.
    Event<const CloudStatus&> OnRefreshFailed;

private:
    void Finished(const SignInResult& r);

    CloudHttp http_;
    std::string socialToken_;
    CloudSession session_;
    double lifetime_ = 0;
    double askedAt_ = 0;
    bool signingIn_ = false;
    bool refreshWanted_ = false;
    double retryAt_ = 0;
    Backoff backoff_{2, 120};
    std::vector<CloudDatabase*> dbs_;
    std::vector<std::uint32_t> dbListeners_;
};

} // namespace pj
