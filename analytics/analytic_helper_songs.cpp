// AnalyticHelper: the song list's reports (previews and imports).
#include "analytics/analytic_helper.h"

namespace pj {

void AnalyticHelper::PreviewSong_Click(const std::string& songName) {
    // The board id: the song id without its ".mp3".
    std::string board = songName;
    for (size_t at = board.find(".mp3"); at != std::string::npos; at = board.find(".mp3", at)) board.erase(at, 4);
    EventParams p{{"SongName", board}};
    MobileServices::instance().EngineEvent("PreviewSong", &p);
}

void AnalyticHelper::LocalSongAdd(int type) {
    EventParams p{{"Type", type == 3 ? "Diamond" : type == 2 ? "Video" : "Free"}};
    MobileServices::instance().EngineEvent("LocalSong_Add", &p);
}

} // namespace pj
