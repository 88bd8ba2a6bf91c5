// FileSelectorItem: filling a row and its two taps.
#include "shell/file_selector_item.h"

#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "shell/file_selector.h"

namespace pj {

// Fills a row with its title, path and kind, and turns a tap on it into calls on the open
// FileSelector: a file goes to its import confirmation, a folder becomes the current one and the
// list is rebuilt. SetValues must run before a tap, since both taps read the stored path and do
// nothing without a selector.
void FileSelectorItem::SetValues(const std::string& name, const std::string& p, ITEM_TYPE t) {
    if (title) title->text = name;
    path = p;
    type = t;
    if (type == ITEM_TYPE::FOLDER && Configuration::instance && Configuration::instance->isDebug)
        if (GameObject* add = gameObject()->Find("Add")) add->SetActive(true);
}

void FileSelectorItem::Item_Click() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    FileSelector* fs = FileSelector::instance;
    if (!fs) return;
    if (type == ITEM_TYPE::FILE) {
        SongItemModel song = FileSelector::SongForFile(path);
        // A row without a title keeps the name SongForFile gave the song.
        if (title) song.name = title->text; // the row's shown title
        fs->ImportConfirm(song);
    } else {
        fs->SetCurrentFolder(path);
        fs->BuildList();
    }
}

void FileSelectorItem::Folder_Add() {
    if (FileSelector::instance) FileSelector::instance->ImportFolder(path);
}

} // namespace pj
