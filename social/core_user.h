// CoreUser: a social login turned into a cloud identity and the player's cloud record: the
// first login's record step (create, or restore: cloud wins), the score upload at later
// logins, the backup on pause, friends through Links and their ranks, ReportScore and the stats
// export. The social network is MobileServices' provider. Deliberately no screens: it reaches
// the profile panel through hooks and the player through PlayerMessage and the overlay.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "services/cloud/cloud_database.h"
#include "services/cloud/cloud_status.h"
#include "social/user_entry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pj {

class AuthClient;
class CloudDatabase;
class IdentityClient;
struct SocialFriend;

class CoreUser : public Component {
public:
    enum class FirebaseStatus { INIT = 0, READY = 1, FAILED = 2 };
    // Where a login stands, for the screens: a clear state after every failure.
    enum class LoginState { LoggedOut, LoggingIn, LoggedIn, Failed };

    static inline CoreUser* instance = nullptr;
    static inline FirebaseStatus firebaseStatus = FirebaseStatus::INIT;
    // The backend's addresses, set by the boot before the object starts; `cloudAvailable`
    // false (no backend could be started or reached) makes the cloud part FAILED.
    static inline CloudSettings cloudSettings;
    static inline bool cloudAvailable = false;
    // The profile panel, when one is live (set by the panel: this layer knows no screen).
    static inline std::function<void(const std::string& url)> setProfilePhoto;
    static inline std::function<void()> friendLoadedTrigger;
    // The song list reloads its rows after a restore (set by the song list when shown).
    static inline std::function<void()> reloadSongs;

    std::unique_ptr<UserEntry> user;
    std::vector<std::unique_ptr<UserEntry>> friendList;
    bool loadedFriend = false;
    Event<> onFriendLoaded;
    Event<> onLogged;
    // Every change of loginState (screens show the state and the reason).
    Event<> onLoginState;
    LoginState loginState = LoginState::LoggedOut;
    std::string loginError; // why the last login failed (no token in it)

    CoreUser();
    ~CoreUser() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void FacebookLogin();
    void ReportScore(int score, const std::string& songID);
    std::vector<UserEntry*> GetFriendList(const std::string& boardId);
    void ReloadFriends(bool force);
    // `operatorToken`: reading every record is the operator's right, not a player's.
    void GetStats(const std::string& operatorToken);

    // Whether login can do anything (the cloud part is up).
    bool HasAuth() const { return auth_ != nullptr; }
    bool SignedIn() const;
    CloudDatabase* database() { return db_.get(); }
    IdentityClient* identity() { return identity_.get(); }
    // Seconds until a login with the stored token is tried again (after the backend could not
    // be reached); negative when none is pending.
    double RetryIn() const;
    // A first login's second backup, the one that carries the login gift, is still to be written.
    bool GiftBackupPending() const { return giftBackupPending_; }

private:
    void AuthStateChanged();
    void SignInWithStoredToken();
    void SignInFailed(const CloudStatus& status, bool storedToken);
    void RecordStep(bool ok, const class DataSnapshot* snapshot);
    Routine UpdateMyScores();
    Routine BackupAfterGift(int balance);
    Routine ExportStats(std::shared_ptr<class DataSnapshot> users);
    void LoadFriends();
    void FriendsAnswered(const std::string& error, const std::vector<SocialFriend>& friends);
    static void ForgetSocialLogin();
    void CompleteFriendLoad();
    void ReadAll(std::vector<std::string> paths, std::function<void(std::size_t, const CloudDatabase::ReadResult&)> each,
                 std::function<void()> complete);
    static constexpr std::size_t kReadsInFlight = 16;
    void SetLoginState(LoginState state, std::string error = {});
    void ShowOverlay(bool on);

    std::unique_ptr<CloudDatabase> db_;
    std::unique_ptr<AuthClient> auth_;
    std::unique_ptr<IdentityClient> identity_;
    std::unique_ptr<CloudDatabase> statsDb_;
    bool signingIn_ = false;
    double retryAt_ = -1;
    bool giftBackupPending_ = false;
    Backoff retry_{2, 120};
    // Answers of a friend load in flight belong to the load that sent them.
    std::shared_ptr<int> friendLoad_ = std::make_shared<int>(0);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The read batches under way (each holds its own pump; kept until the load is replaced).
    std::vector<std::shared_ptr<std::function<void()>>> pumps_;
};

} // namespace pj
