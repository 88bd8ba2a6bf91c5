// LeaderBoardScreen: friend ranks from CoreUser, the global top from the backend.
#include "social/leader_board_screen.h"

#include "analytics/analytic_helper.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "services/cloud/cloud_database.h"
#include "shell/util.h"
#include "social/core_user.h"
#include "social/leader_board_ui.h"

namespace pj {

// Fills a leaderboard popup with one board's ranking and swaps it between the friends' and the
// global list. Start takes the requested board, subscribes to friend loads and login changes, and
// ends in ShowTab, which each login change runs again. ShowTab either stops at a status text for a
// logged-out player or hands over to ShowFriends or ShowGlobal. Both rebuild the shared entries
// list and then call Render, which copies it into the prebuilt rows. The global list arrives later
// through a callback, so that callback first checks that its answer is still wanted.
std::string LeaderBoardScreen::BoardName(const std::string& boardId) {
    if (boardId == "Total") return LocalizationManager::Text("LB_TOTAL");
    const std::string id = Util::BoardToSongId(boardId);
    if (RemoteFilesData::instance)
        if (const SongItemModel* s = RemoteFilesData::instance->songList.Find(id); s && !s->name.empty()) return s->name;
    // Reached when the catalogue is absent, lacks the song or holds an empty name for it, so the
    // title is built from the board id itself.
    return Util::FileNameToTitle(boardId);
}

void LeaderBoardScreen::Start() {
    boardId = LeaderBoardUI::requestedBoard;
    // The request is used up here: a later opening that sets no board shows "Total", not the last
    // song.
    LeaderBoardUI::requestedBoard = "Total";
    if (boardTitle) boardTitle->text = BoardName(boardId);
    if (CoreUser::instance) {
        friendHandler_ = CoreUser::instance->onFriendLoaded.AddListener([this] {
            if (tab == Tab::Friends) ShowFriends();
        });
        loginHandler_ = CoreUser::instance->onLoginState.AddListener([this] { ShowTab(tab); });
    }
    ShowTab(tab);
}

void LeaderBoardScreen::OnDestroy() {
    // Both listeners capture this, so they must be gone before the screen is.
    if (CoreUser::instance) {
        CoreUser::instance->onFriendLoaded.RemoveListener(friendHandler_);
        CoreUser::instance->onLoginState.RemoveListener(loginHandler_);
    }
    PopupUI::OnDestroy();
}

void LeaderBoardScreen::ShowTab(Tab t) {
    tab = t;
    if (friendsTab) friendsTab->color = t == Tab::Friends ? litTab : dimTab;
    if (globalTab) globalTab->color = t == Tab::Global ? litTab : dimTab;
    const bool logged = CoreUser::instance && CoreUser::instance->user;
    // The button needs a live auth client; without one a click could not lead to a login.
    if (loginButton) loginButton->SetActive(!logged && CoreUser::instance && CoreUser::instance->HasAuth());
    entries.clear();
    if (!logged) {
        const bool failed = CoreUser::instance && CoreUser::instance->loginState == CoreUser::LoginState::Failed;
        // The missing cloud part is tested first: with no auth client the text is LB_OFFLINE even
        // if the login state is Failed.
        SetStatus(!CoreUser::instance || !CoreUser::instance->HasAuth() ? "LB_OFFLINE" : failed ? "LOGIN_FAILED" : "LOGIN_DESC");
        Render();
        return;
    }
    t == Tab::Friends ? ShowFriends() : ShowGlobal();
}

void LeaderBoardScreen::ShowFriends() {
    AnalyticHelper::FireEvent(FIRE_EVENT::Friend_Rank_View, nullptr);
    entries.clear();
    CoreUser* cu = CoreUser::instance;
    // Rows keep the order GetFriendList returns; the player's own row is found by comparing
    // pointers with the signed-in user.
    for (UserEntry* e : cu->GetFriendList(boardId))
        entries.push_back({e->ranks[boardId], e->name, e->scores[boardId], e == cu->user.get()});
    SetStatus(entries.empty() ? "LB_NO_SCORES" : "");
    Render();
}

void LeaderBoardScreen::ShowGlobal() {
    AnalyticHelper::FireEvent(FIRE_EVENT::Global_Rank_View, nullptr);
    CloudDatabase* db = CoreUser::instance->database();
    if (!db) return;
    SetStatus("LB_LOADING");
    Render();
    // The database may answer after the screen is destroyed. The weak pointer expires together
    // with alive_, so the callback can tell before it touches this.
    std::weak_ptr<int> alive = alive_;
    const std::string board = boardId;
    db->Top(board, kTopCount, [this, alive, board](const CloudDatabase::TopResult& r) {
        // Drops an answer that no longer fits, for instance when the player went back to Friends
        // while it loaded; otherwise it would overwrite the friends' rows.
        if (alive.expired() || tab != Tab::Global || board != boardId) return;
        entries.clear();
        if (!r.status.ok()) {
            SetStatus("LB_OFFLINE");
            Render();
            return;
        }
        CoreUser* cu = CoreUser::instance;
        std::int64_t rank = 0;
        for (const CloudDatabase::BoardEntry& b : r.entries) {
            // The rank is the position in the answer, so ties still get separate ranks: scores
            // 900, 900, 700 become 1, 2, 3.
            Entry e{++rank, LocalizationManager::Text("LB_PLAYER"), b.score, false};
            // Names are known for the player and the friends; other players stay anonymous.
            if (cu && cu->user && cu->user->auId == b.auId) {
                e.name = cu->user->name;
                e.isPlayer = true;
            } else if (cu) {
                for (auto& f : cu->friendList)
                    if (f->auId == b.auId && !f->name.empty()) e.name = f->name;
            }
            entries.push_back(std::move(e));
        }
        SetStatus(entries.empty() ? "LB_NO_SCORES" : "");
        Render();
    });
}

void LeaderBoardScreen::Render() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RowView& row = rows[i];
        // Rows are a fixed pool: with 20 entries and 8 rows the last 12 are not drawn, and with 3
        // entries rows 3 to 7 are hidden.
        const bool shown = i < entries.size();
        if (row.root && row.root->IsActiveSelf() != shown) row.root->SetActive(shown);
        if (!shown) continue;
        const Entry& e = entries[i];
        if (row.rank) row.rank->text = std::to_string(e.rank);
        if (row.name) {
            row.name->text = e.name;
            row.name->bold = e.isPlayer;
        }
        if (row.score) row.score->text = std::to_string(e.score);
    }
}

void LeaderBoardScreen::SetStatus(const std::string& key) {
    if (!status) return;
    status->text = key.empty() ? std::string() : LocalizationManager::Text(key);
    status->gameObject()->SetActive(!key.empty());
}

void LeaderBoardScreen::Login_Click() {
    if (CoreUser::instance) CoreUser::instance->FacebookLogin();
}

} // namespace pj
