// CoreUser: login, record step, friend load, ranks, score reports and the stats export.
#include "social/core_user.h"

#include "analytics/analytic_helper.h"
#include "data/configuration.h"
#include "data/core_data.h"
#include "data/player_message.h"
#include "data/remote_files_data.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "mobile/mobile_services.h"
#include "services/cloud/auth_client.h"
#include "services/cloud/cloud_database.h"
#include "services/cloud/cloud_log.h"
#include "services/cloud/data_snapshot.h"
#include "services/cloud/identity_client.h"
#include "shell/home_manager.h"
#include "shell/scene_fader.h"
#include "shell/top_bar.h"
#include "shell/util.h"
#include "social/cloud_social.h"

#include <algorithm>

namespace pj {

namespace {

// Takes a player from the social login to a loaded record, ranks and friends. Start builds the
// cloud clients; a fresh or stored login leads through SignInWithStoredToken to AuthStateChanged,
// which creates `user`. A device that has logged in before uploads its scores straight away, while
// a first login reads the record and lets RecordStep decide. LoadFriends then fetches friend ids,
// their links and their records, the last two in batches through ReadAll. Answers that arrive
// later check alive_ before touching this object, and friend answers also check friendLoad_.
const std::vector<SongItemModel>& Catalogue() {
    // Static, so that the reference handed out stays valid when there is no RemoteFilesData.
    static const std::vector<SongItemModel> none;
    return RemoteFilesData::instance ? RemoteFilesData::instance->songList.Songs() : none;
}

void LoginReport(const char* type) {
    EventParams p{{"Type", type}};
    AnalyticHelper::FireEvent(FIRE_EVENT::Facebook_Login, &p);
}

} // namespace

CoreUser::CoreUser() = default;
CoreUser::~CoreUser() = default;

void CoreUser::Awake() {
    // A second CoreUser removes itself and leaves the first in charge. Start and OnDestroy test
    // the instance again, so the duplicate neither builds clients nor clears the hooks on its way
    // out.
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    HomeManager::playerLoggedIn = [] { return instance && instance->user != nullptr; };
    // A rewarded share is due once a day, and only to a logged-in player.
    HomeManager::socialShareAvailable = [] {
        if (!instance || !instance->user) return false;
        // Counts 24 hours from the last gift, not calendar days: one taken at 18:00 is due again
        // at 18:00 the next day.
        return std::time(nullptr) - Configuration::ParseDateTime(Configuration::GetGiftTime("FB_SHARE")) >= 24 * 3600;
    };
}

void CoreUser::Start() {
    if (instance != this) return;
    // Without a backend the clients stay null, and Update, FacebookLogin and GetStats return early
    // because of it.
    if (!cloudAvailable || cloudSettings.baseUrl.empty()) {
        firebaseStatus = FirebaseStatus::FAILED;
        return;
    }
    UserEntry::graphBase = cloudSettings.graphBase;
    db_ = std::make_unique<CloudDatabase>(cloudSettings);
    auth_ = std::make_unique<AuthClient>(cloudSettings);
    identity_ = std::make_unique<IdentityClient>(cloudSettings);
    auth_->Attach(*db_);
    // A refresh the provider refuses means the stored login is over: the player logs in again.
    auth_->OnRefreshFailed.AddListener([](const CloudStatus& s) {
        // Other refresh errors, such as an unreachable server, leave the stored login in place.
        if (s.code == CloudError::Unauthorized) ForgetSocialLogin();
    });
    firebaseStatus = FirebaseStatus::READY;
    // The social network holds a login from an earlier start: sign in with it.
    if (MobileServices::instance().Social().IsLoggedIn()) SignInWithStoredToken();
}

void CoreUser::OnDestroy() {
    if (instance != this) return;
    // Undoes the link made in Start while both clients still exist.
    if (auth_ && db_) auth_->Detach(*db_);
    HomeManager::playerLoggedIn = [] { return false; };
    HomeManager::socialShareAvailable = [] { return false; };
    AnalyticHelper::cloudReady = false;
    firebaseStatus = FirebaseStatus::INIT;
    instance = nullptr;
}

void CoreUser::Update() {
    if (!auth_) return;
    auth_->Step(Time::realtimeSinceStartup);
    if (retryAt_ >= 0 && Time::realtimeSinceStartup >= retryAt_) {
        // A negative time means that no retry is due. It is cleared before the attempt because a
        // new failure sets the next time itself. If the player has logged in meanwhile, the retry
        // simply lapses.
        retryAt_ = -1;
        if (!user && MobileServices::instance().Social().IsLoggedIn()) SignInWithStoredToken();
    }
}

double CoreUser::RetryIn() const { return retryAt_ < 0 ? -1 : retryAt_ - Time::realtimeSinceStartup; }

bool CoreUser::SignedIn() const { return auth_ && auth_->SignedIn(); }

void CoreUser::OnApplicationPause(bool paused) {
    if (!paused) return;
    // The device's copy is saved first, so progress is kept even if the backup does not get out
    // before the app is suspended.
    Prefs::Current().Save();
    if (user) user->Backup();
}

void CoreUser::OnApplicationQuit() { Prefs::Current().Save(); }

void CoreUser::SetLoginState(LoginState state, std::string error) {
    // State and error are both set before the listeners run, so they read the new values; the
    // error is masked before it is stored.
    loginState = state;
    loginError = cloud::MaskSecrets(error);
    onLoginState.Invoke();
}

void CoreUser::ShowOverlay(bool on) {
    if (!SceneFader::instance) return;
    on ? SceneFader::instance->ShowOverlay() : SceneFader::instance->HideOverlay();
}

void CoreUser::FacebookLogin() {
    // A second tap during a login is ignored: signingIn_ stays set until the login is refused or
    // the sign-in has answered.
    if (!auth_ || auth_->SignedIn() || signingIn_) return;
    signingIn_ = true;
    // After a successful login the overlay stays up through the sign-in and the friend load.
    // CompleteFriendLoad takes it down, and the failure paths do so themselves.
    ShowOverlay(true);
    SetLoginState(LoginState::LoggingIn);
    std::weak_ptr<int> alive = alive_;
    MobileServices::instance().Social().Login({"public_profile", "email"}, [this, alive](const SocialService::LoginResult& r) {
        if (alive.expired()) return;
        if (!r.loggedIn) {
            signingIn_ = false;
            ShowOverlay(false);
            // A login the player (or a device without the network) declined is no failure.
            if (r.cancelled) SetLoginState(LoginState::LoggedOut);
            else SetLoginState(LoginState::Failed, r.error);
            return;
        }
        SignInWithStoredToken();
    });
}

void CoreUser::ForgetSocialLogin() {
    // Only CloudSocial has a stored login to forget here; with another provider the cast gives
    // null and nothing happens.
    if (auto* social = dynamic_cast<CloudSocial*>(&MobileServices::instance().Social())) social->Forget();
}

void CoreUser::SignInWithStoredToken() {
    signingIn_ = true;
    // FacebookLogin has announced this state already; a start or a retry has not. The test spares
    // listeners a second call.
    if (loginState != LoginState::LoggingIn) SetLoginState(LoginState::LoggingIn);
    std::weak_ptr<int> alive = alive_;
    auth_->SignIn(MobileServices::instance().Social().AccessToken(), Time::realtimeSinceStartup,
                  [this, alive](const AuthClient::SignInResult& r) {
                      if (alive.expired()) return;
                      if (!r.status.ok()) {
                          SignInFailed(r.status, true);
                          return;
                      }
                      signingIn_ = false;
                      // A later failure then starts from the shortest waits again.
                      retry_.Reset();
                      // The queued analytics go out once the cloud part has a signed-in user.
                      AnalyticHelper::cloudReady = firebaseStatus == FirebaseStatus::READY;
                      AuthStateChanged();
                  });
}

// A refused token is forgotten, which also rules out a retry, since IsLoggedIn is asked
// afterwards. A retryable error keeps the login and sets retryAt_, which Update acts on. Other
// errors only show the message.
void CoreUser::SignInFailed(const CloudStatus& status, bool storedToken) {
    signingIn_ = false;
    ShowOverlay(false);
    cloud::LogWarn("Pondjump CoreUser.Login: " + status.message);
    if (storedToken && status.code == CloudError::Unauthorized) ForgetSocialLogin(); // expired or revoked
    // The backend could not be reached: the stored login is tried again later, with back-off.
    if (storedToken && status.Retryable() && MobileServices::instance().Social().IsLoggedIn())
        retryAt_ = Time::realtimeSinceStartup + retry_.NextDelay(Random::Range(0.0f, 1.0f));
    // Comes last, so a listener that asks RetryIn() gets the wait just chosen.
    SetLoginState(LoginState::Failed, status.message);
}

void CoreUser::AuthStateChanged() {
    SocialService& social = MobileServices::instance().Social();
    // Does nothing while `user` exists, so a repeated call cannot replace a loaded record with a
    // blank entry.
    if (user || !auth_ || !auth_->SignedIn() || !social.IsLoggedIn()) return;
    Prefs& prefs = Prefs::Current();
    const int bonus = prefs.GetInt("bonus_fb_login", 0);
    const CloudSession& s = auth_->session();
    // The social network's own user id is preferred; the one in the cloud session fills in when it
    // is empty.
    user = std::make_unique<UserEntry>(s.auId, s.displayName, social.UserId().empty() ? s.socialId : social.UserId());
    // A borrowed pointer: db_ keeps ownership and must outlive the entry.
    user->db = db_.get();
    if (setProfilePhoto) setProfilePhoto(user->photoUrl);
    // Non-zero means this device has logged in before, so its scores can go up without reading the
    // record first.
    if (bonus != 0) {
        StartRoutine(UpdateMyScores());
        LoadFriends();
        SetLoginState(LoginState::LoggedIn);
    } else {
        prefs.SetInt("bonus_fb_login", 1);
        std::weak_ptr<int> alive = alive_;
        db_->Read("Users/" + s.auId, [this, alive](const CloudDatabase::ReadResult& r) {
            if (alive.expired()) return;
            RecordStep(r.status.ok(), r.status.ok() ? &r.snapshot : nullptr);
        });
    }
    // On a first login this can run before the record has been read, so `user` may hold no more
    // than the name and ids from the sign-in.
    onLogged.Invoke();
    // The first login's challenge is reached once the login gift is counted as taken.
    if (Prefs::Current().GetInt("bonus_fb_login", 0) == 1) CoreData::CheckAchievements({AchievementType::LOGIN_1ST});
}

// Ends a first login in one of three ways: a failed read undoes the login, an existing record
// replaces the device's progress, and a missing record is created from it. The snapshot is null
// only when ok is false, and it is borrowed for the length of the call.
void CoreUser::RecordStep(bool ok, const DataSnapshot* snapshot) {
    if (!ok) {
        // A leftover entry would make AuthStateChanged return early next time and the home screen
        // count the player as logged in.
        user.reset();
        // The device has not made its first login after all: the next one must look for the
        // record again, or it would upload this device's progress over the player's.
        Prefs::Current().SetInt("bonus_fb_login", 0);
        ShowOverlay(false);
        SetLoginState(LoginState::Failed, "the record could not be read");
        PlayerMessage::Show("Can't load the user. Please restart the game!", 0);
        return;
    }
    if (snapshot->Exists()) {
        LoginReport("Existing_User");
        // Built beside the old entry, which is still needed to fill in a name, id or photo that
        // the record lacks.
        auto entry = std::make_unique<UserEntry>();
        entry->Bind(*snapshot);
        entry->db = db_.get();
        if (entry->name.empty()) entry->name = user->name;
        if (entry->fbId.empty()) {
            entry->fbId = user->fbId;
            entry->photoUrl = user->photoUrl;
        }
        user = std::move(entry);
        user->RestoreGameData();
        // The song list and the diamond label show restored values, so they are refreshed only
        // after RestoreGameData.
        if (reloadSongs) reloadSongs();
        if (TopBar::instance) TopBar::instance->Start();
    } else {
        LoginReport("New_User");
        StartRoutine(UpdateMyScores());
        user->createdDate = RecordDateNow();
        user->Backup();
        // Read before the gift, because an active TopBar books the 20 only after its plus effect.
        // With 15 diamonds the second backup waits for 35.
        const int before = CoreData::instance ? CoreData::instance->GetDiamonds() : 0;
        if (TopBar::instance) {
            TopBar::instance->UpdateDiamond(20, Income_Type::ACHIEVEMENT);
        } else if (CoreData::instance) {
            // TopBar reports the income itself; without a bar it has to be reported here.
            CoreData::instance->IncreaseDiamonds(20);
            AnalyticHelper::Currency_Income(Income_Type::ACHIEVEMENT, 20);
        }
        // The backup above holds the balance before the gift: without a second one, a second
        // device restoring the record before this one pauses would never get the 20.
        giftBackupPending_ = true;
        StartRoutine(BackupAfterGift(before + 20));
    }
    SetLoginState(LoginState::LoggedIn);
    LoadFriends();
}

Routine CoreUser::BackupAfterGift(int balance) {
    // The limit is needed because the balance may not reach the goal: with 35 expected, spending
    // 10 during the wait leaves 25. After three seconds the backup goes out with whatever is
    // there.
    const float until = Time::realtimeSinceStartup + 3;
    co_await Wait::Until([&] {
        return !CoreData::instance || CoreData::instance->GetDiamonds() >= balance || Time::realtimeSinceStartup > until;
    });
    giftBackupPending_ = false;
    // The entry may have gone during the wait, so it is tested again.
    if (user) user->Backup();
}

Routine CoreUser::UpdateMyScores() {
    while (Catalogue().empty()) co_await Wait::NextFrame();
    // Tested after the wait for the catalogue, because the login can be undone in the meantime.
    if (!user) co_return;
    // Rebuilt from scratch, so a board that no longer qualifies does not linger. Open songs with
    // bests of 120, 0 and 80 give two entries and a "Total" of 200.
    user->scores.clear();
    std::int32_t total = 0;
    for (const SongItemModel& s : Catalogue()) {
        if (CoreData::GetSongType(s.path, s.type) != SONGTYPE::OPEN) continue;
        const int best = CoreData::GetBestScore(s.path);
        if (best < 1) continue;
        user->scores[Util::SongToBoardId(s.path)] = best;
        total += best;
    }
    user->scores["Total"] = total;
    user->SaveProfiles();
}

void CoreUser::LoadFriends() {
    // A new pointer marks each load. Answers compare theirs with friendLoad_, so those of an
    // earlier load are dropped, and clearing pumps_ stops the older batches from sending more
    // reads.
    auto load = std::make_shared<int>(0);
    friendLoad_ = load;
    pumps_.clear();
    std::weak_ptr<int> alive = alive_;
    MobileServices::instance().Social().GraphRequest("/me/friends", [this, alive, load](const SocialService::GraphResult& g) {
        if (alive.expired() || friendLoad_ != load) return;
        std::vector<SocialFriend> friends;
        std::string next, error = g.error;
        if (error.empty()) {
            // Parsed without exceptions: broken text comes back as a discarded value and becomes
            // an ordinary error.
            const nlohmann::json body = nlohmann::json::parse(g.json, nullptr, false);
            if (body.is_discarded()) error = "the friend list is not JSON";
            else ParseFriendPage(body, friends, next, error);
        }
        FriendsAnswered(error, friends);
    });
}

void CoreUser::FriendsAnswered(const std::string& error, const std::vector<SocialFriend>& friends) {
    if (!error.empty()) {
        // The list keeps what it had; the overlay must not stay up over an error.
        cloud::LogWarn("Pondjump CoreUser.FriendLoad: " + error);
        ShowOverlay(false);
        return;
    }
    friendList.clear();
    if (friends.empty()) {
        // Having no friends is still a finished load: the overlay must go and the listeners must
        // hear of it.
        CompleteFriendLoad();
        return;
    }
    std::vector<std::string> paths;
    for (const SocialFriend& f : friends) paths.push_back("Links/" + f.id);
    ReadAll(
        std::move(paths),
        [this](std::size_t, const CloudDatabase::ReadResult& r) {
            // A link is a single value whose key is the friend's social id and whose text is the
            // account id: "Links/42" holding "u7" leads to "/Users/u7". Friends without one are
            // left out. Entries are added as answers arrive, so their order can differ from the
            // friend list's.
            if (r.status.ok() && r.snapshot.Exists() && !r.snapshot.HasChildren()) {
                auto e = std::make_unique<UserEntry>();
                e->fbId = r.snapshot.Key();
                e->auId = r.snapshot.Text();
                e->profileKey = "/Users/" + e->auId;
                e->photoUrl = UserEntry::PhotoUrl(e->fbId, "normal");
                friendList.push_back(std::move(e));
            }
        },
        [this] { ReloadFriends(true); });
}

void CoreUser::ReloadFriends(bool force) {
    // The first load forces its way past this test because loadedFriend is set only at its end;
    // other callers have to wait for that.
    if (!force && !loadedFriend) return;
    if (friendList.empty() || !db_) {
        CompleteFriendLoad();
        return;
    }
    std::vector<std::string> paths;
    for (const auto& f : friendList) paths.push_back("Users/" + f->auId);
    ReadAll(
        std::move(paths),
        [this](std::size_t i, const CloudDatabase::ReadResult& r) {
            // The paths were built from friendList in order, so i finds the right friend whatever
            // order the answers come in. A failed read leaves the entry with what it already had.
            if (r.status.ok() && r.snapshot.Exists() && i < friendList.size()) friendList[i]->Bind(r.snapshot);
        },
        [this] { CompleteFriendLoad(); });
}

// Reads every path, at most kReadsInFlight at a time (a list of 5,000 friends must not open
// 5,000 connections at once), and completes once every answer is counted; a path the tree
// cannot hold counts as a failed answer. Answers of an older load are dropped.
void CoreUser::ReadAll(std::vector<std::string> paths, std::function<void(std::size_t, const CloudDatabase::ReadResult&)> each,
                       std::function<void()> complete) {
    struct Batch {
        std::vector<std::string> paths;
        std::function<void(std::size_t, const CloudDatabase::ReadResult&)> each;
        std::function<void()> complete;
        // Paths handed out and paths finished; the difference is the number of reads in flight.
        // With next at 12 and answered at 9, three are open.
        std::size_t next = 0, answered = 0;
    };
    auto batch = std::make_shared<Batch>(Batch{std::move(paths), std::move(each), std::move(complete)});
    if (batch->paths.empty()) {
        batch->complete();
        return;
    }
    // Held as an owning pointer, so a newer load cannot get the same address and be mistaken for
    // this one.
    std::shared_ptr<int> load = friendLoad_;
    std::weak_ptr<int> alive = alive_;
    // The function holds itself only weakly, since an owning capture would keep it alive forever.
    // The owning reference sits in pumps_ until the next LoadFriends clears it.
    auto pump = std::make_shared<std::function<void()>>();
    *pump = [this, batch, load, alive, weakPump = std::weak_ptr<std::function<void()>>(pump)] {
        while (batch->next < batch->paths.size() && batch->next - batch->answered < kReadsInFlight) {
            const std::size_t i = batch->next++;
            std::string error;
            if (!ValidTreePath(batch->paths[i], error)) {
                // Counted as finished without calling `each`; otherwise the batch would wait for
                // an answer that cannot come.
                ++batch->answered;
                continue;
            }
            db_->Read(batch->paths[i], [this, batch, load, alive, weakPump, i](const CloudDatabase::ReadResult& r) {
                if (alive.expired() || friendLoad_ != load) return;
                batch->each(i, r);
                // The last answer completes the batch; an earlier one runs the pump again to fill
                // the slot it has freed.
                if (++batch->answered == batch->paths.size()) {
                    batch->complete();
                    return;
                }
                if (auto p = weakPump.lock()) (*p)();
            });
        }
        // Covers a batch whose remaining paths were all rejected above: no further answer would
        // arrive to complete it.
        if (batch->answered == batch->paths.size() && batch->next == batch->paths.size()) batch->complete();
    };
    pumps_.push_back(pump);
    (*pump)();
}

void CoreUser::CompleteFriendLoad() {
    ShowOverlay(false);
    // Set before the listeners run, so one of them can call ReloadFriends without force.
    loadedFriend = true;
    onFriendLoaded.Invoke();
    if (friendLoadedTrigger) friendLoadedTrigger();
}

// Returns the player and the friends who have a score on this board, best first, and writes their
// ranks into the entries. The filter is what lets the sort use at() without a throw. Equal scores
// still get different ranks: 300, 250, 250 become 1, 2, 3, with the order of the tied two left
// open. The pointers are borrowed and end with friendList's next clearing or a change of `user`.
std::vector<UserEntry*> CoreUser::GetFriendList(const std::string& boardId) {
    std::vector<UserEntry*> list;
    if (user && user->scores.count(boardId)) list.push_back(user.get());
    for (auto& f : friendList)
        if (f->scores.count(boardId)) list.push_back(f.get());
    std::sort(list.begin(), list.end(),
              [&](const UserEntry* a, const UserEntry* b) { return a->scores.at(boardId) > b->scores.at(boardId); });
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->ranks[boardId] = static_cast<std::int64_t>(i + 1);
    return list;
}

void CoreUser::ReportScore(int score, const std::string& songID) {
    // Stored before the sum below, so that the total takes in a new best.
    CoreData::SetBestScore(score, songID);
    std::int32_t total = 0;
    for (const SongItemModel& s : Catalogue()) total += CoreData::GetBestScore(s.path);
    CoreData::SetBestScore(total, "Total");
    MobileServices::instance().SetLeaderBoard(Util::leaderboardId, total); // the one setting the shell uses too
    // An imported song is the player's own file: its score stays on the device.
    const bool local = RemoteFilesData::instance && RemoteFilesData::instance->IsLocalSong(songID);
    if (user && !local) user->SaveScores(Util::SongToBoardId(songID), score, total);
}

void CoreUser::GetStats(const std::string& operatorToken) {
    if (!db_) return;
    // A client of its own, so the operator's token does not replace the player's on db_.
    statsDb_ = std::make_unique<CloudDatabase>(cloudSettings);
    statsDb_->SetIdToken(operatorToken);
    std::weak_ptr<int> alive = alive_;
    statsDb_->Read("Users", [this, alive](const CloudDatabase::ReadResult& r) {
        if (alive.expired()) return;
        if (!r.status.ok()) {
            cloud::LogWarn("Pondjump CoreUser.GetStats: " + r.status.message);
            return;
        }
        // Copied to the heap because the export runs over several frames, while r is only lent to
        // this callback.
        StartRoutine(ExportStats(std::make_shared<DataSnapshot>(r.snapshot)));
    });
}

Routine CoreUser::ExportStats(std::shared_ptr<DataSnapshot> users) {
    // A copy, not a reference: the catalogue could change between frames, and the rows must keep
    // the columns of the header line.
    const std::vector<SongItemModel> songs = Catalogue();
    std::string text = "Total";
    for (const SongItemModel& s : songs) text += "," + s.name;
    text += ",createdDate,lastDate,lang,version,Diamonds,Retry,Revive,PerfectCount,SelectedTheme\n";
    Log::Info("Pondjump CoreUser.GetStats: " + std::to_string(users->Children().size()) + " records");
    int lines = 0;
    for (const DataSnapshot& record : users->Children()) {
        UserEntry e;
        e.Bind(record);
        auto score = [&](const std::string& board) {
            auto it = e.scores.find(board);
            // A board without a score gives an empty cell, which keeps it apart from a score of 0.
            return it == e.scores.end() ? std::string() : std::to_string(it->second);
        };
        text += score("Total");
        for (const SongItemModel& s : songs) text += "," + score(Util::SongToBoardId(s.path));
        text += "," + e.createdDate + "," + e.lastDate + "," + e.lang + "," + e.version;
        if (!e.gameData.empty()) {
            nlohmann::json map = nlohmann::json::parse(e.gameData, nullptr, false);
            // The order must match the last five names of the header line. A missing key, or data
            // that is not valid JSON, leaves the cell empty but still writes its comma, so later
            // columns stay in place.
            for (const char* key : {"diamonds", "retry", "revive", "perfect_count", "selected_theme"}) {
                text += ",";
                if (map.is_object() && map.contains(key))
                    text += map[key].is_string() ? map[key].get<std::string>() : map[key].dump();
            }
        }
        text += "\n";
        // Gives the game a frame after every 200 records, so a long export does not block it: 450
        // records pause twice, at 200 and at 400.
        if (++lines % 200 == 0) {
            Log::Info("Pondjump CoreUser.GetStats: " + std::to_string(lines));
            co_await Wait::NextFrame();
        }
    }
    RemoteFilesData::SaveFile(text, "stats.csv");
}

} // namespace pj
