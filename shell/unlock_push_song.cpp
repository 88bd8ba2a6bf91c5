// UnlockPushSong: the title with the song's name, unlock and cancel.
#include "shell/unlock_push_song.h"

#include "analytics/analytic_helper.h"
#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/ui/graphic.h"
#include "shell/song_list.h"

namespace pj {

void UnlockPushSong::Awake() {
    location = LOCATION_NAME::UNLOCK_PUSH_SONG;
    PopupUI::Awake();
}

void UnlockPushSong::OnEnable() {
    PopupUI::OnEnable();
    // Back says "not now, not again", as the close button does.
    backHandler_ = Configuration::BackKeyHandlers().Add(BackKeyStep::Credit, [this] {
        if (!IsOpen()) return false;
        Cancel();
        return true;
    });
    if (!title) return;
    const SongItemModel* s = RemoteFilesData::instance ? RemoteFilesData::instance->songList.Find(songid) : nullptr;
    std::string text = LocalizationManager::Text(titleKey);
    if (const size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, "<color='#00E031'>" + (s ? s->name : songid) + "</color>");
    title->text = text;
}

void UnlockPushSong::OnDisable() { Configuration::BackKeyHandlers().Remove(backHandler_); }

void UnlockPushSong::Unlock_Click() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    // The pushed song may be scrolled away (no row): the list itself stands as the source.
    if (SongList::instance) SongList::instance->AskUnlockVideo(songid, &SongList::instance->transform());
    AnalyticHelper::FireString("PushNewSong_Unlock");
    Close();
}

void UnlockPushSong::Cancel() {
    songid.clear();
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    if (Configuration::instance) Configuration::instance->SetCurrentLocation(LOCATION_NAME::POPUP_CLOSE, true);
    Hide();
}

} // namespace pj
