// SongItemController: one row of the song list, drawn by its song's state (OPEN with best line,
// stars and friend rank; LOCK with its price; VIDEO; PUSH with its try or video button; an
// imported song with its details button) and answering its taps. Rows are pooled: SetSong
// fills every child from scratch, and a row keeps no state of the song it showed before.
// The spinning record and the loading indicator follow the song (spinningSong, loadingSong),
// not the row, so a recycled row never shows another song's preview as its own.
#pragma once

#include <functional>
#include <string>

#include "data/core_data.h"
#include "engine/component.h"

namespace pj {

class Text;
class GameObject;
class Transform;

class SongItemController : public Component {
public:
    // The song whose record spins (its preview, or the home music of the current song) and the
    // song whose preview is being fetched; shared by every row, they outlive a rebuild.
    static inline std::string spinningSong;
    static inline std::string loadingSong;
    // The player's rank among friends on the song's board; 0 = none. The social layer sets it.
    static inline std::function<int(const std::string& songID)> friendRank = [](const std::string&) { return 0; };

    std::string songID;
    SONGTYPE type = SONGTYPE::LOCK;
    bool local = false; // an imported song's row
    int poolKind = 0; // which template it was made from (SongList::RowKind)
    int price = 0;
    Text* nameText = nullptr;
    Text* bestScoreText = nullptr;
    Text* priceText = nullptr;
    GameObject* rankPanel = nullptr; // child "Text" shows the rank
    GameObject* star1 = nullptr;
    GameObject* star2 = nullptr;
    GameObject* star3 = nullptr;
    GameObject* diskAnim = nullptr; // the record; its parent holds "Play", "Pause" and "Disk/Loading"

    void OnEnable() override;
    void Update() override;

    void SetSong(SONGTYPE songType, const SongItemModel& item);
    void ItemClick();
    void ItemPlaySong();
    void ShowBoard();
    void ShowDetails_Click();
    void FriendLoaded();
    // Redraws the record, its buttons and the loading indicator from the shared state.
    void RefreshDisk();

private:
    void EnableStep();
    GameObject* Child(const char* path) const;
};

} // namespace pj
