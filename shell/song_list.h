// SongList: the home tab's scrolling list: the import button, the imported songs, a separator,
// then the catalogue in catalogue order, each drawn by its state. A build lays out entries
// (song id, state, height) and the rows are pooled: only the entries near the viewport have a
// row, bound as the content scrolls, so a catalogue of thousands costs a screenful of rows.
// Unlock videos resolve by the song id captured when the video was asked for, never by what a
// (recycled) row shows by then. Also runs the new-song push and the import's payment choice,
// and takes MP3 files dropped on the window through the same choice.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/core_data.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/vector.h"

namespace pj {

class GameObject;
class RectTransform;
class ScrollRect;
class SongItemController;
class Transform;

class SongList : public Component {
public:
    static inline SongList* instance = nullptr;
    static inline int localItemPrice = 50; // diamonds for importing a song
    static inline int freeAdding = 0; // imports offered for free
    static constexpr float kRowHeight = 105;
    static constexpr float kSeparatorHeight = 25;
    static constexpr float kUploadHeight = 110;
    static constexpr float kContentPad = 50;
    static constexpr float kUpButtonFrom = 350; // scrolled further than this shows the up button

    enum RowKind { OpenedRow = 0, LockedRow, VideoRow, PushRow, LocalRow, kRowKinds };
    struct Entry {
        std::string songID;
        SONGTYPE type = SONGTYPE::LOCK;
        bool local = false;
        float y = 0; // distance below the anchor
        SongItemController* row = nullptr;
    };

    RectTransform* container = nullptr; // the scrolled content
    ScrollRect* scrollView = nullptr;
    std::array<std::string, kRowKinds> rowPrefabs; // the row template of each kind
    GameObject* upButton = nullptr;
    GameObject* lineObj = nullptr;
    GameObject* facebookButton = nullptr; // its anchored position is the layout's anchor
    std::array<GameObject*, 3> uploadButtons{}; // "Button1" free, "Button2" video, "Button3" diamonds
    float positionY = 0;
    int buttonType = 0;
    SongItemModel importingSong;
    float rowMargin = 2 * kRowHeight; // rows bound beyond the viewport, each side

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void BuidListNew();
    void ReloadSongs() { BuidListNew(); }
    void ShowUploadButton();
    void OpenSong(Transform* source);
    void OpenSongByID(const std::string& songId);
    void UploadButton_Click(int type);
    void PrepareShowFileSelector(float waitTime);
    void DisableFacebookButton();
    void ScrollChange();
    void ScrollToTop();
    void ClearAllItems();
    // Asks for the unlock video of `songId`; the reward opens that song whatever `source` shows.
    void AskUnlockVideo(const std::string& songId, Transform* source);
    // A file dropped on the window: checked, then the import button's payment, then the
    // selector's confirmation for that file.
    void ImportDroppedFile(const std::string& path);
    // Redraws the records of the rows on screen (a preview started or stopped).
    void RefreshRows();

    const std::vector<Entry>& Entries() const { return entries_; }
    const Entry* EntryFor(const std::string& songId) const;
    // The row showing the song now; nullptr when it is scrolled away (or not listed).
    SongItemController* RowFor(const std::string& songId) const;
    int RowCount() const { return static_cast<int>(rows_.size()); } // rows made so far
    int BoundRowCount() const;
    const std::string& PendingUnlock() const { return pendingUnlock_; }
    const std::string& PendingDrop() const { return pendingDrop_; }

private:
    Routine ScrollToAnchoredPosition(float delay, Vector2 target);
    Routine ShowFileSelector(float waitTime);
    void StartFileSelector(float waitTime);
    void UploadButton(int type);
    void UpdateVisibleRows();
    void Bind(Entry& e);
    void Release(Entry& e);
    void ReleaseAll();
    float ViewHeight() const;
    float ScrollY() const;
    Vector2 Anchor() const;
    bool PushDue();
    void PlaceUpload(GameObject* b);
    void UploadPriceText();

    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> items_; // catalogue song -> entry
    std::unordered_map<std::string, size_t> localItems_; // imported song -> entry
    std::array<std::vector<SongItemController*>, kRowKinds> pool_;
    std::vector<SongItemController*> rows_;
    std::vector<size_t> bound_;
    float boundScroll_ = -1e9f;
    float boundView_ = -1;
    bool dirty_ = true;
    bool upShown_ = false;
    std::string pendingUnlock_;
    Transform* pendingSource_ = nullptr;
    std::string pendingDrop_;
    RoutineHandle selectorRoutine_;
    RoutineHandle scrollRoutine_;
    Ref<GameObject> fileSelector_;
    uint32_t unlockRoute_ = 0, uploadRoute_ = 0, dropHandler_ = 0, previewHandler_ = 0, languageHandler_ = 0;
    uint32_t scrollHandler_ = 0;
};

} // namespace pj
