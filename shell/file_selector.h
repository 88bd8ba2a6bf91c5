// FileSelector: the dialog in which the player picks an MP3 on the device and imports it:
// the storage roots, then folder by folder (folders first, then the files named exactly
// ".mp3" not imported yet), the confirmation, the payment chosen on the song list, the tempo
// from our beat tracker on a worker thread while "IMPORTING" shows, and the new song first in
// the list. Only reads the player's files; it writes nothing outside the data folder.
// On the desktop the roots are the Music folder and the home folder (storageRoots).
#pragma once

#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "model/song_item_model.h"
#include "shell/file_selector_item.h"
#include "shell/popup_ui.h"

namespace pj {

class GameObject;
class RectTransform;
class ScrollRect;
class Text;
namespace beat {
class BeatAnalysis;
}

class FileSelector : public PopupUI {
public:
    static inline FileSelector* instance = nullptr;
    // Where the device's storage starts, in order (tests and other platforms replace it).
    static inline std::function<std::vector<std::string>()> storageRoots;
    static constexpr float kRowStep = 100;

    std::string itemFile, itemFolder; // row templates (prefab names)
    GameObject* upButton = nullptr;
    GameObject* confirmObj = nullptr; // children "Text" and "Buttons"
    std::vector<FileSelectorItem*> buttonList;
    std::string currentFolder;
    std::vector<std::string> mainFolder;
    float positionY = 0;
    RectTransform* container = nullptr;
    ScrollRect* scrollView = nullptr;
    SongItemModel song;
    Vector2 rowOrigin{0, -60}; // where the first row of a folder screen sits in the content

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    void BuildList();
    void AddButton(const std::string& nameItem, const std::string& patItem, FileSelectorItem::ITEM_TYPE type);
    void SetCurrentFolder(const std::string& folder);
    static std::string GetCurrentFolder();
    void Up_Click();
    void ImportConfirm(const SongItemModel& songImport);
    void Confirm_Yes();
    void Confirm_No();
    // The debug folder import of `folder` (FileSelectorItem::Folder_Add).
    void ImportFolder(const std::string& folder);

    // The song a picked file becomes (before its tempo is known).
    static SongItemModel SongForFile(const std::string& path);
    bool IsImporting() const { return importing_; }
    float ImportProgress() const;

private:
    Routine DelayUpdate(Ref<FileSelectorItem> item, Vector3 localPosition);
    Routine Importing(SongItemModel songItem);
    void SetConfirmText(const std::string& text);
    bool IsRoot(const std::string& folder) const;

    bool importing_ = false;
    uint32_t backHandler_ = 0;
    std::shared_ptr<beat::BeatAnalysis> analysis_;
};

} // namespace pj
