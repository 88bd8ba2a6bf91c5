// Builders of the song list (the home screen's first tab), its row templates, and the dialogs
// of the list: SongDetails, UnlockPushSong and the FileSelector with its row templates.
#pragma once

#include <string>
#include <vector>

namespace pj {

class GameObject;
class SongList;

// The list under `panel`, filling `pos`/`size` of it (canvas reference pixels).
SongList* BuildSongList(GameObject* panel, float centerY, float height);
// The row templates and the three dialogs ("Prefabs/...").
void RegisterSongListPrefabs();
// The dialogs registered above, for the screen list.
const std::vector<std::string>& SongListDialogNames();

} // namespace pj
