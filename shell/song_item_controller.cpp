// SongItemController: row set-up by state, the enable step, taps, previews.
#include "shell/song_item_controller.h"

#include "analytics/analytic_helper.h"
#include "audio/ground_music.h"
#include "audio/sound_manager.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/engine.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/quaternion.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "shell/song_details.h"
#include "shell/song_list.h"
#include "shell/top_bar.h"
#include "shell/unlock_push_song.h"
#include "shell/util.h"

namespace pj {

namespace {
void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}
void Show(GameObject* o, bool on) {
    // The state is compared first, so a child already in the wanted state gets no SetActive call
    // and frequent redraws stay cheap. A null child is skipped, which lets templates leave out
    // children they don't use.
    if (o && o->IsActiveSelf() != on) o->SetActive(on);
}
GroundMusic* HomeMusic() { return Engine::FindObjectOfType<GroundMusic>(); }
} // namespace

GameObject* SongItemController::Child(const char* path) const { return gameObject()->Find(path); }

void SongItemController::OnEnable() { EnableStep(); }

void SongItemController::SetSong(SONGTYPE songType, const SongItemModel& item) {
    type = songType;
    songID = item.path;
    if (nameText) nameText->text = item.name.empty() ? Util::FileNameToTitle(item.path) : item.name;
    // Only an OPEN row reads its stars. Any other state counts as 0, which hides all three on a
    // reused row; a best of 2 shows star1 and star2 and hides star3.
    const int stars = type == SONGTYPE::OPEN ? CoreData::GetBestStars(songID) : 0;
    Show(star1, stars >= 1);
    Show(star2, stars >= 2);
    Show(star3, stars >= 3);
    if (type == SONGTYPE::PUSH) {
        // ItemClick makes the same test on the best score, so the button shown and what a tap does
        // stay in step.
        const bool tried = CoreData::GetBestScore(songID) > 0;
        Show(Child("TryButton"), !tried);
        Show(Child("VideoButton"), tried);
    }
    // Reset to 0 for every state but LOCK, because a reused row would otherwise keep the price of
    // its last song.
    price = type == SONGTYPE::LOCK ? item.diamonds : 0;
    if (priceText) priceText->text = std::to_string(price);
    // Needed besides OnEnable: a row that is already active gets no OnEnable when its song
    // changes.
    EnableStep();
    if (rankPanel) FriendLoaded();
}

void SongItemController::EnableStep() {
    // A new row has no song until SetSong, and SongList::Release clears the id of a pooled one, so
    // being enabled in between draws nothing.
    if (songID.empty()) return;
    // Nothing spins yet: the home music plays the current song, so its record turns.
    if (spinningSong.empty() && CoreData::instance && CoreData::instance->GetCurrentSong().path == songID) spinningSong = songID;
    RefreshDisk();
    if (bestScoreText && type == SONGTYPE::OPEN) {
        const int best = CoreData::GetBestScore(songID);
        std::string s = LocalizationManager::Text("BEST_X");
        if (const size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, best > 0 ? std::to_string(best) : "--");
        bestScoreText->text = s;
    }
}

void SongItemController::RefreshDisk() {
    if (!diskAnim) return;
    // The empty test matters: with nothing spinning, a row without a song would otherwise match
    // the empty spinningSong.
    const bool spinning = !songID.empty() && songID == spinningSong;
    GameObject* holder = diskAnim->transform.Parent() ? diskAnim->transform.Parent()->gameObject() : nullptr;
    if (holder) {
        Show(holder->Find("Play"), !spinning);
        Show(holder->Find("Pause"), spinning);
        Show(holder->Find("Disk/Loading"), !songID.empty() && songID == loadingSong);
    }
    // Sets the record upright again, since Update leaves it at whatever angle it had reached when
    // its song stopped.
    if (!spinning) diskAnim->transform.localRotation = Quaternion::identity();
}

void SongItemController::Update() {
    // The record turns a little under once a second while its song plays.
    if (diskAnim && !songID.empty() && songID == spinningSong)
        diskAnim->transform.localRotation =
            diskAnim->transform.localRotation * Quaternion::Euler(0, 0, -300 * Time::unscaledDeltaTime);
}

void SongItemController::FriendLoaded() {
    if (!rankPanel) return;
    Show(rankPanel, type == SONGTYPE::OPEN);
    if (type != SONGTYPE::OPEN) return;
    // The friend rank is asked for only once the song has a score and a callback is set. Otherwise
    // it is 0, drawn as "--".
    const int rank = CoreData::GetBestScore(songID) > 0 && friendRank ? friendRank(songID) : 0;
    if (GameObject* t = rankPanel->Find("Text"))
        if (auto* text = t->GetComponent<Text>()) text->text = rank <= 0 ? "--" : std::to_string(rank);
}

void SongItemController::ItemClick() {
    SongList* list = SongList::instance;
    switch (type) {
        case SONGTYPE::PUSH:
            ButtonSound();
            if (CoreData::GetBestScore(songID) <= 0) {
                AnalyticHelper::FireString("PushNewSong_Try");
                // Stored before play starts, because SongList::BuidListNew looks for this id to
                // scroll to the song and show its unlock popup.
                UnlockPushSong::songid = songID;
                Util::GoToGamePlay(songID);
            } else if (list) {
                list->AskUnlockVideo(songID, &transform());
            }
            break;
        case SONGTYPE::OPEN:
            // For an imported song the id is also its file path. Leaving here keeps the home music
            // playing.
            if (local && !FileSystem::Exists(songID)) {
                Util::ShowMessage(LocalizationManager::Text("MISSING_SONG_FILE") + "\n<color='#00E031'>" + songID + "</color>",
                                  0);
                break;
            }
            Util::GoToGamePlay(songID);
            if (GroundMusic* m = HomeMusic()) m->StopMusic(false);
            break;
        case SONGTYPE::VIDEO:
            ButtonSound();
            if (list) list->AskUnlockVideo(songID, &transform());
            break;
        default: {
            const int balance = CoreData::instance ? CoreData::instance->Diamond() : 0;
            // With 30 diamonds and a price of 50, the player is asked for 20 more and nothing is
            // spent.
            if (balance < price) {
                Util::ShowNeedMore(price - balance);
                break;
            }
            // Exactly one of the two branches takes the price, so it is never charged twice.
            if (TopBar::instance) TopBar::instance->UpdateDiamond(-price, Income_Type::NONE);
            else if (CoreData::instance) CoreData::instance->IncreaseDiamonds(-price);
            // Comes last because opening the song can release this row to the pool and clear its
            // songID.
            if (list) list->OpenSong(&transform());
            break;
        }
    }
}

void SongItemController::ItemPlaySong() {
    loadingSong.clear();
    GroundMusic* music = HomeMusic();
    if (songID == spinningSong) {
        // Its preview (or the home music) plays: stop it.
        if (music) music->StopMusic(false);
        spinningSong.clear();
    } else {
        // Set before the call, so that if loading ended during it, the list's listener would clear
        // the mark and it would stay cleared.
        loadingSong = songID;
        if (music) music->PlayMusicOnline(songID);
        else loadingSong.clear();
        spinningSong = songID;
    }
    // Every row on screen redraws: the record that spun before goes back to "Play".
    if (SongList::instance) SongList::instance->RefreshRows();
    else RefreshDisk();
}

void SongItemController::ShowBoard() {
    ButtonSound();
    Util::ShowPopUp("LeaderBoard");
}

void SongItemController::ShowDetails_Click() {
    ButtonSound();
    // Only imported songs are searched, so for an id not found there the tap just plays the sound.
    const SongItemModel* song = RemoteFilesData::instance ? RemoteFilesData::instance->localSongList.Find(songID) : nullptr;
    if (!song) return;
    if (GameObject* o = Util::ShowPopUp("SongDetails"))
        if (auto* d = o->GetComponent<SongDetails>()) d->SetSong(*song);
}

} // namespace pj
