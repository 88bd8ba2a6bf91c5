// SongDetails: an imported song's details dialog: its name, and Remove, which forgets the song
// (its row, its best score and stars) but never touches the player's audio file.
#pragma once

#include <cstdint>

#include "model/song_item_model.h"
#include "shell/popup_ui.h"

namespace pj {

class Text;

class SongDetails : public PopupUI {
public:
    Text* title = nullptr;
    Text* pathText = nullptr; // where the file lies (shown small under the name)
    SongItemModel song;

    void OnEnable() override;
    void OnDisable() override;
    void SetSong(const SongItemModel& s);
    void Remove();

private:
    uint32_t backHandler_ = 0;
};

} // namespace pj
