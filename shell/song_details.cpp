// SongDetails: showing and removing an imported song.
#include "shell/song_details.h"

#include "analytics/analytic_helper.h"
#include "data/configuration.h"
#include "data/remote_files_data.h"
#include "engine/prefs.h"
#include "engine/ui/graphic.h"
#include "shell/song_list.h"
#include "shell/util.h"

namespace pj {

// Shows one imported song and lets the player remove it, taking the back key while enabled.
// SetSong must come before Remove, which works from the stored copy's path.
void SongDetails::OnEnable() {
    PopupUI::OnEnable();
    backHandler_ = Configuration::BackKeyHandlers().Add(BackKeyStep::Credit, [this] {
        // During the hide animation the dialog no longer counts as open, so the key is not
        // claimed.
        if (!IsOpen()) return false;
        Close();
        return true;
    });
}

void SongDetails::OnDisable() { Configuration::BackKeyHandlers().Remove(backHandler_); }

void SongDetails::SetSong(const SongItemModel& s) {
    song = s;
    // A song without a name gets a title made from its file path.
    if (title) title->text = s.name.empty() ? Util::FileNameToTitle(s.path) : s.name;
    if (pathText) pathText->text = s.path;
}

void SongDetails::Remove() {
    AnalyticHelper::ButtonClick(FIRE_EVENT::LocalSong_Remove);
    if (RemoteFilesData::instance && !song.path.empty()) RemoteFilesData::instance->RemoveSongLocal(song.path);
    Prefs::Current().DeleteKey("bestscore" + song.path);
    Prefs::Current().DeleteKey("beststars" + song.path);
    // The list is rebuilt only after the store has dropped the song and its records are deleted.
    if (SongList::instance) SongList::instance->BuidListNew();
    Close();
}

} // namespace pj
