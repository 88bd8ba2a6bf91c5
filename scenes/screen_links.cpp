// LinkScreens: see the header.
#include "scenes/screen_links.h"

#include <cstdint>
#include <string>

#include "data/core_data.h"
#include "economy/achievement_item.h"
#include "gameplay/results_routes.h"
#include "model/achievement_kind.h"
#include "shell/song_item_controller.h"
#include "shell/song_list.h"
#include "shell/util.h"
#include "social/core_user.h"
#include "social/leader_board_ui.h"

namespace pj {

namespace {

// Points the hooks of the results screen, song rows, song list and challenges at the shell and
// social code. The handlers look up their target when called, so linking may come before those
// objects exist; MyRank, for one, answers 0 without a user.
std::int64_t MyRank(const std::string& boardId) {
    CoreUser* u = CoreUser::instance;
    return u && u->user ? u->user->GetMyRank(boardId) : 0;
}

} // namespace

void LinkScreens() {
    // A new best goes to the shell's store and platform board, then to the cloud record (an
    // imported song's stays on the device: ReportScore refuses it).
    auto shellReport = ResultsRoutes::reportScore;
    // Wraps the handler set before, so the defaults must be in place first, and a second
    // LinkScreens call would report each score to CoreUser twice.
    ResultsRoutes::reportScore = [shellReport](int score, const std::string& songID) {
        if (shellReport) shellReport(score, songID);
        if (CoreUser::instance) CoreUser::instance->ReportScore(score, songID);
    };
    ResultsRoutes::myRank = &MyRank;
    ResultsRoutes::showLeaderBoard = [](const std::string& boardId, const std::string&) {
        // Best scores are stored under the song's file name: board "abc" reads "abc.mp3", while
        // "Total" is used as it is.
        LeaderBoardUI::ShowBoard(boardId, CoreData::GetBestScore(boardId == "Total" ? boardId : boardId + ".mp3"));
    };
    ResultsRoutes::checkChallenge = [](const std::string& kind) {
        AchievementType type{};
        if (ParseAchievementType(kind, type)) CoreData::CheckAchievements({type});
    };
    SongItemController::friendRank = [](const std::string& songID) {
        return static_cast<int>(MyRank(Util::SongToBoardId(songID)));
    };
    CoreUser::reloadSongs = [] {
        if (SongList::instance) SongList::instance->ReloadSongs();
    };
    AchievementItem::startLogin = [] {
        if (CoreUser::instance) CoreUser::instance->FacebookLogin();
    };
}

} // namespace pj
