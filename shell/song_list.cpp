// SongList: the build, the row pool, the push, unlocks, the import buttons and the selector.
#include "shell/song_list.h"

#include <algorithm>
#include <cmath>

#include "analytics/analytic_helper.h"
#include "audio/sound_manager.h"
#include "data/configuration.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/file_drop.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "audio/ground_music.h"
#include "services/ads_manager.h"
#include "shell/file_selector.h"
#include "shell/folder_listing.h"
#include "shell/popup_ui.h"
#include "shell/song_item_controller.h"
#include "shell/unlock_push_song.h"
#include "shell/util.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {
void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}
int Balance() { return CoreData::instance ? CoreData::instance->Diamond() : 0; }

// An imported song takes the local template whatever its state. LOCK, and any state not named
// here, takes the locked one.
SongList::RowKind KindOf(const SongList::Entry& e) {
    if (e.local) return SongList::LocalRow;
    switch (e.type) {
        case SONGTYPE::PUSH: return SongList::PushRow;
        case SONGTYPE::OPEN: return SongList::OpenedRow;
        case SONGTYPE::VIDEO: return SongList::VideoRow;
        default: return SongList::LockedRow;
    }
}
} // namespace

void SongList::Awake() { instance = this; }

void SongList::OnDestroy() {
    // Checked so that destroying an old list doesn't wipe the pointer of a newer one that has
    // already registered itself.
    if (instance == this) instance = nullptr;
}

void SongList::OnEnable() {
    unlockRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::UNLOCKSONG, AdsManager::RewardRank::Screen, [this](Transform* src) {
        // Only a video this list asked for; the song is the one captured then, whatever the
        // (pooled) source row shows by now.
        if (pendingUnlock_.empty() || !src || src != pendingSource_) return false;
        // Copied first, because OpenSongByID takes a reference and pendingUnlock_ is emptied
        // before the call. Clearing both fields up front also means a second reward can't open the
        // song again.
        const std::string id = pendingUnlock_;
        pendingUnlock_.clear();
        pendingSource_ = nullptr;
        OpenSongByID(id);
        return true;
    });
    uploadRoute_ = AdsManager::AddRewardRoute(VIDEOREWARD::UPLOADSONG, AdsManager::RewardRank::Screen, [this](Transform*) {
        PrepareShowFileSelector(0.3f);
        return true;
    });
    languageHandler_ = LocalizationManager::OnLanguageChange().AddListener([this] { UploadPriceText(); });
    dropHandler_ = FileDrop::OnDropped().AddListener([this](const std::string& path) { ImportDroppedFile(path); });
    previewHandler_ = GroundMusic::OnPreviewLoadEnd().AddListener([this] {
        // Cleared before the redraw, since RefreshRows draws the loading indicator from this
        // value.
        SongItemController::loadingSong.clear();
        RefreshRows();
    });
    if (scrollView) {
        scrollHandler_ = scrollView->onValueChanged.AddListener([this](Vector2) {
            // Only marks the rows as stale. The binding waits for LateUpdate, so several scroll
            // events in one frame cost one pass.
            dirty_ = true;
            ScrollChange();
        });
    }
    dirty_ = true;
}

// Every handler added in OnEnable captures this list, so each must be removed here. One left
// behind would run on a disabled or destroyed list, and twice after the next enable.
void SongList::OnDisable() {
    AdsManager::RemoveRewardRoute(unlockRoute_);
    AdsManager::RemoveRewardRoute(uploadRoute_);
    FileDrop::OnDropped().RemoveListener(dropHandler_);
    LocalizationManager::OnLanguageChange().RemoveListener(languageHandler_);
    GroundMusic::OnPreviewLoadEnd().RemoveListener(previewHandler_);
    if (scrollView) scrollView->onValueChanged.RemoveListener(scrollHandler_);
}

void SongList::Start() {
    Util::UpdateBannerContent(&transform());
    BuidListNew();
}

// The Facebook button serves as a position marker even while it is inactive. Without it the layout
// starts from the origin.
Vector2 SongList::Anchor() const {
    if (!facebookButton) return {};
    auto* r = facebookButton->GetComponent<RectTransform>();
    return r ? r->anchoredPosition : Vector2{};
}

float SongList::ScrollY() const { return container ? container->anchoredPosition.y : 0; }

float SongList::ViewHeight() const {
    if (!scrollView) return 0;
    auto* r = scrollView->GetComponent<RectTransform>();
    const Canvas* c = gameObject()->GetComponentInParent<Canvas>();
    // Dividing by the canvas scale brings the height into the units of the entries' y. A measured
    // height of 1600 at scale 2 gives 800.
    const float k = c ? c->ScaleFactor() : 1.0f;
    return r && k > 0 ? r->RectSize().y / k : 0;
}

void SongList::PlaceUpload(GameObject* b) {
    if (!b) return;
    if (auto* r = b->GetComponent<RectTransform>()) r->anchoredPosition = Anchor() - Vector2{0, positionY};
}

void SongList::UploadPriceText() {
    GameObject* t = uploadButtons[2] ? uploadButtons[2]->Find("Text") : nullptr;
    auto* label = t ? t->GetComponent<Text>() : nullptr;
    if (!label) return;
    std::string s = LocalizationManager::Text("IMPORT_DIAMONDS");
    if (const size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, std::to_string(localItemPrice));
    label->text = s;
}

// Picks one of three import buttons by the number of imported songs. With freeAdding at 0 and
// Video_LocalSong returning 2, the first two imports go by video. After that the diamond button
// shows if the balance covers localItemPrice, otherwise the video button stays.
void SongList::ShowUploadButton() {
    const int n = RemoteFilesData::instance ? static_cast<int>(RemoteFilesData::instance->localSongList.size()) : 0;
    PlaceUpload(uploadButtons[0]);
    PlaceUpload(uploadButtons[1]);
    int shown = 1;
    if (n < freeAdding && Configuration::FreeAddSongIsOn()) {
        shown = 0;
    } else if (n >= freeAdding + RemoteVariables::Video_LocalSong() && Balance() >= localItemPrice) {
        PlaceUpload(uploadButtons[2]);
        shown = 2;
    }
    for (int i = 0; i < 3; ++i)
        if (uploadButtons[static_cast<size_t>(i)]) uploadButtons[static_cast<size_t>(i)]->SetActive(i == shown);
    UploadPriceText();
    // The three buttons share one slot, so its height is added once. Each call moves positionY on,
    // so the caller must have reset it, as BuidListNew does.
    positionY += kUploadHeight;
}

bool SongList::PushDue() {
    Prefs& prefs = Prefs::Current();
    const std::time_t now = Configuration::Now();
    const std::string stored = prefs.GetString("first_open_time", "");
    const std::time_t first = stored.empty() ? 0 : Configuration::ParseDateTime(stored);
    if (first == 0) {
        // Never stored, or a text that no longer reads as a date-time: the timer starts now.
        prefs.SetString("first_open_time", Configuration::DateTimeText(now));
        return false;
    }
    const double days = RemoteVariables::PushNewSongDate();
    // The interval may be a fraction of a day: 1.5 days is 129600 seconds, and the stored time
    // must be older than that.
    return static_cast<double>(first) < static_cast<double>(now) - days * 86400.0;
}

void SongList::BuidListNew() {
    if (!container) return;
    container->anchoredPosition = {container->anchoredPosition.x, 0};
    if (scrollView) scrollView->velocity = {};
    positionY = 0;
    // Must run before entries_ is cleared. The entries hold the row pointers, and without them the
    // rows would stay visible and never get back to the pool.
    ReleaseAll();
    entries_.clear();
    items_.clear();
    localItems_.clear();
    if (facebookButton) facebookButton->SetActive(false);

    ShowUploadButton();
    RemoteFilesData* data = RemoteFilesData::instance;
    if (data) {
        entries_.reserve(data->localSongList.size() + data->songList.size());
        for (const SongItemModel& s : data->localSongList.Songs()) {
            // The index is taken before the push, so it is the place the entry is about to get.
            // Indices are stored rather than pointers because the vector may move its elements as
            // it grows.
            localItems_[s.path] = entries_.size();
            entries_.push_back({s.path, CoreData::GetSongType(s.path, s.type), true, positionY, nullptr});
            positionY += kRowHeight;
        }
    }
    // The separator takes up space only when there are imported songs. With two of them, the rows
    // sit at 110 and 215, the line at 320 and the first catalogue row at 345.
    if (lineObj) {
        const bool any = !localItems_.empty();
        if (any) {
            if (auto* r = lineObj->GetComponent<RectTransform>()) r->anchoredPosition = Anchor() - Vector2{0, positionY};
            positionY += kSeparatorHeight;
        }
        lineObj->SetActive(any);
    }
    // Asked once, before the loop, because the call may itself store the start time. The result is
    // used up by the first hidden song, so one build reveals at most one.
    bool pushDue = PushDue();
    if (data) {
        for (const SongItemModel& s : data->songList.Songs()) {
            SONGTYPE state = CoreData::GetSongType(s.path, s.type);
            if (state == SONGTYPE::HIDE) {
                if (!pushDue) continue;
                // The 0.7 second wait lets this build finish first, so the scroll is clamped
                // against the new content height set below.
                scrollRoutine_ = StartRoutine(ScrollToAnchoredPosition(0.7f, {0, positionY}));
                Prefs::Current().SetString(s.path, "PUSH");
                // Restarts the timer, so the next hidden song waits a full interval of its own.
                Prefs::Current().SetString("first_open_time", Configuration::DateTimeText(Configuration::Now()));
                pushDue = false;
                state = SONGTYPE::PUSH;
            }
            if (!UnlockPushSong::songid.empty() && UnlockPushSong::songid == s.path) {
                // The list can be rebuilt while the popup is open, and this check keeps a second
                // one from stacking on top.
                if (!PopupUI::FindOpen("UnlockPushSong")) Util::ShowPopUp("UnlockPushSong");
                scrollRoutine_ = StartRoutine(ScrollToAnchoredPosition(0, {0, positionY}));
                AnalyticHelper::FireString("PushNewSong");
            }
            items_[s.path] = entries_.size();
            entries_.push_back({s.path, state, false, positionY, nullptr});
            positionY += kRowHeight;
        }
    }
    container->sizeDelta = {container->sizeDelta.x, positionY + kContentPad};
    // Forces a pass: the scroll position and view height may be the same as before the rebuild,
    // and UpdateVisibleRows would then return without binding the new entries.
    dirty_ = true;
    UpdateVisibleRows();
    ScrollChange();
}

void SongList::ReleaseAll() {
    for (size_t i : bound_)
        if (i < entries_.size()) Release(entries_[i]);
    bound_.clear();
}

// Returns the entry's row to the pool but leaves bound_ alone, so the caller must keep that list
// right. Clearing songID also stops Update from turning the hidden record.
void SongList::Release(Entry& e) {
    SongItemController* row = e.row;
    if (!row) return;
    e.row = nullptr;
    row->gameObject()->SetActive(false);
    row->songID.clear();
    // Filed under the template the row was made from, not the entry's current state, so a pool
    // never mixes templates.
    pool_[static_cast<size_t>(row->poolKind)].push_back(row);
}

// Gives the entry a row, from the pool of its kind if one is free, else a new one. On failure
// e.row stays null, so callers check it before counting the entry as bound.
void SongList::Bind(Entry& e) {
    if (e.row) return;
    const RowKind kind = KindOf(e);
    auto& free = pool_[static_cast<size_t>(kind)];
    SongItemController* row = nullptr;
    if (!free.empty()) {
        row = free.back();
        free.pop_back();
    } else {
        GameObject* o = Prefabs::Create(rowPrefabs[static_cast<size_t>(kind)], &container->gameObject()->transform);
        row = o ? o->GetComponent<SongItemController>() : nullptr;
        if (!row) {
            Log::Error("Pondjump SongList.Bind ex: no row template " + rowPrefabs[static_cast<size_t>(kind)]);
            if (o) Destroy(o);
            return;
        }
        // Set once when the row is made. Rows never change pools, so both values hold for the
        // row's whole life.
        row->local = kind == LocalRow;
        row->poolKind = kind;
        rows_.push_back(row);
    }
    RemoteFilesData* data = RemoteFilesData::instance;
    const SongItemModel* song = nullptr;
    // A song that is no longer in the data still gets a row, drawn from its path alone, and
    // SetSong makes the title from the file name.
    if (data) song = e.local ? data->localSongList.Find(e.songID) : data->songList.Find(e.songID);
    SongItemModel fallback;
    fallback.path = e.songID;
    if (auto* r = row->GetComponent<RectTransform>()) {
        // Anchored at the top centre of the content, so subtracting e.y moves the row down by its
        // layout distance.
        r->anchorMin = r->anchorMax = {0.5f, 1};
        r->pivot = {0.5f, 1};
        r->anchoredPosition = Anchor() - Vector2{0, e.y};
    }
    // Filled while a pooled row is still inactive, so that OnEnable, which runs on activation,
    // already sees the new song.
    row->SetSong(e.type, song ? *song : fallback);
    row->gameObject()->SetActive(true);
    e.row = row;
}

void SongList::UpdateVisibleRows() {
    if (!container) return;
    const float scroll = ScrollY(), view = ViewHeight();
    // Exact float comparison is fine here, because an untouched position reads back as the very
    // value stored last time.
    if (!dirty_ && scroll == boundScroll_ && view == boundView_) return;
    dirty_ = false;
    boundScroll_ = scroll;
    boundView_ = view;
    // With the default margin of 210, scroll 1000 and view 800, the range is 790 to 2010. For a
    // list without imported songs, whose rows start at 110, that binds entries 6 (y 740) to 18 (y
    // 2000), thirteen rows however long the list is.
    const float top = scroll - rowMargin, bottom = scroll + view + rowMargin;
    // Entries are in layout order: the first one reaching below `top`, up to the last above `bottom`.
    auto first =
        std::lower_bound(entries_.begin(), entries_.end(), top, [](const Entry& e, float t) { return e.y + kRowHeight < t; });
    size_t from = static_cast<size_t>(first - entries_.begin()), to = from;
    while (to < entries_.size() && entries_[to].y <= bottom) ++to;
    std::vector<size_t> keep;
    keep.reserve(to - from);
    // Rows that left the range are released before new ones are bound, so the loop below can reuse
    // them at once instead of creating more.
    for (size_t i : bound_) {
        if (i >= from && i < to) keep.push_back(i);
        else if (i < entries_.size()) Release(entries_[i]);
    }
    for (size_t i = from; i < to; ++i) {
        if (!entries_[i].row) {
            Bind(entries_[i]);
            if (entries_[i].row) keep.push_back(i);
        }
    }
    bound_.swap(keep);
}

void SongList::LateUpdate() { UpdateVisibleRows(); }

int SongList::BoundRowCount() const { return static_cast<int>(bound_.size()); }

// The catalogue is searched before the imported songs. The pointer goes into entries_, so it must
// not be kept across a rebuild.
const SongList::Entry* SongList::EntryFor(const std::string& songId) const {
    if (auto it = items_.find(songId); it != items_.end()) return &entries_[it->second];
    if (auto it = localItems_.find(songId); it != localItems_.end()) return &entries_[it->second];
    return nullptr;
}

SongItemController* SongList::RowFor(const std::string& songId) const {
    const Entry* e = EntryFor(songId);
    return e ? e->row : nullptr;
}

void SongList::RefreshRows() {
    for (size_t i : bound_)
        if (i < entries_.size() && entries_[i].row) entries_[i].row->RefreshDisk();
}

// Takes the song from what the row shows at this moment, which suits a direct tap. Anything that
// waits first must go through AskUnlockVideo, which keeps the id.
void SongList::OpenSong(Transform* source) {
    auto* row = source ? source->gameObject()->GetComponent<SongItemController>() : nullptr;
    if (row && !row->songID.empty()) OpenSongByID(row->songID);
}

void SongList::OpenSongByID(const std::string& songId) {
    auto it = items_.find(songId);
    // Recorded before the list is consulted, so a song without a catalogue entry is marked open
    // too.
    if (CoreData::instance) CoreData::instance->SetOpenSong(songId, true);
    if (it == items_.end()) return;
    Entry& e = entries_[it->second];
    if (CoreData::GetSongType(songId, "") != SONGTYPE::OPEN) return; // not a catalogue song after all
    // Noted before Release clears the pointer. The type must then change before Bind, which picks
    // the template by it; an entry off screen just keeps its new type until it is scrolled into
    // view.
    const bool wasBound = e.row != nullptr;
    Release(e);
    e.type = SONGTYPE::OPEN;
    if (wasBound) Bind(e); // the open row takes the old row's place at once
    // Keeps bound_ to entries that have a row. An index left here without one would be listed
    // twice once a later pass bound it.
    if (!e.row) std::erase(bound_, it->second);
    if (UnlockPushSong::songid == songId) UnlockPushSong::songid.clear();
}

void SongList::AskUnlockVideo(const std::string& songId, Transform* source) {
    // Stored before the ad is requested, so the reward handler finds them however soon it runs. A
    // newer request replaces an older one.
    pendingUnlock_ = songId;
    pendingSource_ = source;
    if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::UNLOCKSONG, source, true);
}

void SongList::UploadButton_Click(int type) {
    pendingDrop_.clear(); // a tap on the button imports from the selector, not a dropped file
    UploadButton(type);
}

void SongList::UploadButton(int type) {
    buttonType = type;
    ButtonSound();
    // The video path doesn't open the selector itself. The UPLOADSONG reward route set up in
    // OnEnable does so once the reward arrives.
    if (type == 2) {
        if (AdsManager::instance) AdsManager::instance->ShowRewardAds(VIDEOREWARD::UPLOADSONG, nullptr, true);
        return;
    }
    // Type 1 is free and skips the check. For diamonds this only tests the balance; nothing is
    // deducted here.
    if (type != 1 && Balance() < localItemPrice) {
        Util::ShowNeedMore(localItemPrice - Balance());
        return;
    }
    StartFileSelector(0);
}

void SongList::PrepareShowFileSelector(float waitTime) { StartFileSelector(waitTime); }

void SongList::StartFileSelector(float waitTime) {
    // Stops a selector start that is still waiting, so two quick requests don't run side by side.
    if (selectorRoutine_) StopRoutine(selectorRoutine_);
    selectorRoutine_ = StartRoutine(ShowFileSelector(waitTime));
}

Routine SongList::ShowFileSelector(float waitTime) {
    if (fileSelector_.IsValid() || (FileSelector::instance && FileSelector::instance->IsOpen())) co_return;
    GameObject* o = Util::ShowPopUp("FileSelector");
    fileSelector_ = Ref<GameObject>(o);
    if (waitTime > 0) co_await Wait::Seconds(waitTime);
    // The storage-read permission is the phone's; the desktop's folders need none.
    GameObject* sel = fileSelector_.Get();
    // The popup may have been closed during the wait. The Ref notices this where a plain pointer
    // would dangle, and it is checked again after the next wait too.
    if (!fileSelector_.IsValid()) co_return;
    sel->SetActive(true);
    if (!pendingDrop_.empty()) {
        co_await Wait::NextFrame(); // the selector lists its folder on its first frame
        FileSelector* fs = fileSelector_.IsValid() ? fileSelector_.Get()->GetComponent<FileSelector>() : nullptr;
        if (fs) fs->ImportConfirm(FileSelector::SongForFile(pendingDrop_));
        pendingDrop_.clear();
    }
}

void SongList::ImportDroppedFile(const std::string& path) {
    if (!gameObject()->IsActiveInHierarchy()) return;
    std::string problem;
    // The length test keeps the subtraction from wrapping around on short paths, and also refuses
    // a name that is nothing but ".mp3".
    const bool isMp3Name = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    if (!isMp3Name) problem = LocalizationManager::Text("NOT_MP3_FILE");
    else if (RemoteFilesData::IsLocalSongPath(path)) problem = LocalizationManager::Text("SONG_ALREADY_IMPORTED");
    else if (!Mp3HeaderProblem(path).empty()) problem = LocalizationManager::Text("NOT_MP3_FILE");
    if (!problem.empty()) {
        Log::Error("Pondjump SongList.ImportDroppedFile ex:" + path + " " + Mp3HeaderProblem(path));
        Util::ShowMessage(problem + "\n" + path, 0);
        return;
    }
    // The selector is already open: the payment was chosen when it opened.
    if (FileSelector::instance && FileSelector::instance->IsOpen()) {
        FileSelector::instance->ImportConfirm(FileSelector::SongForFile(path));
        return;
    }
    // Kept for ShowFileSelector to pick up, possibly after a video. The call below goes to
    // UploadButton directly because UploadButton_Click would clear it.
    pendingDrop_ = path;
    // The same payment as the import button shown now.
    int type = 2;
    // Button index 0 maps to type 1 and index 2 to type 3. Type 2, the video, is the default when
    // neither is showing.
    if (uploadButtons[0] && uploadButtons[0]->IsActiveSelf()) type = 1;
    else if (uploadButtons[2] && uploadButtons[2]->IsActiveSelf()) type = 3;
    UploadButton(type);
}

void SongList::DisableFacebookButton() {
    if (Configuration::instance) Configuration::instance->showFacebookLogin = false;
    BuidListNew();
}

void SongList::ScrollChange() {
    if (!upButton || !container) return;
    // Runs on each scroll step, but upShown_ lets only a crossing of the threshold through, so the
    // slide-in isn't restarted while scrolling on.
    const bool show = container->anchoredPosition.y > kUpButtonFrom;
    if (show && !upShown_) {
        upShown_ = true;
        upButton->SetActive(true);
        if (auto* r = upButton->GetComponent<RectTransform>()) {
            // The tween can outlive the button, so it holds a Ref and does nothing once the target
            // is gone. The button slides from y 100 to 0; at an eased value of 0.75 it is at 25.
            Ref<RectTransform> rr(r);
            const float x = r->anchoredPosition.x;
            r->anchoredPosition = {x, 100};
            Tween::Value(upButton, 0, 1, 0.3f, [rr, x](float t) {
                if (RectTransform* p = rr.Get()) p->anchoredPosition = {x, 100 * (1 - EaseOutExpo(t))};
            });
        }
    } else if (!show && upShown_) {
        upShown_ = false;
        upButton->SetActive(false);
    }
}

void SongList::ScrollToTop() {
    ButtonSound();
    // Two scrolls running together would both write the position each frame and pull the content
    // back and forth.
    if (scrollRoutine_) StopRoutine(scrollRoutine_);
    scrollRoutine_ = StartRoutine(ScrollToAnchoredPosition(0, {0, 0}));
}

Routine SongList::ScrollToAnchoredPosition(float delay, Vector2 target) {
    if (scrollView) scrollView->velocity = {};
    if (delay > 0) co_await Wait::Seconds(delay);
    if (!container) co_return;
    // Never past the end of the content.
    const float maxY = std::max(0.0f, container->sizeDelta.y - ViewHeight());
    // Content 1500 high in a view of 800 can scroll to 700 at most, so a target of 1200 ends at
    // 700. Content shorter than the view gives 0.
    target.y = std::clamp(target.y, 0.0f, maxY);
    const Vector2 from = container->anchoredPosition;
    target.x = from.x;
    for (float t = 0; t < 0.3f; t += Time::unscaledDeltaTime) {
        container->anchoredPosition = from + (target - from) * (t / 0.3f);
        // The position is written directly, so the stale mark and the up button are handled here
        // rather than left to the scroll view's event.
        dirty_ = true;
        ScrollChange();
        co_await Wait::NextFrame();
    }
    // The loop ends before the fraction reaches 1, so the exact target is set once more at the
    // end.
    container->anchoredPosition = target;
    dirty_ = true;
    ScrollChange();
}

// Empties the list and the song data behind it, so a rebuild shows no songs until the data is
// filled again. The rows go back to the pool first and are kept for reuse.
void SongList::ClearAllItems() {
    ReleaseAll();
    entries_.clear();
    items_.clear();
    localItems_.clear();
    if (RemoteFilesData* data = RemoteFilesData::instance) {
        data->songList = SongMap();
        data->localSongList = SongMap();
    }
}

} // namespace pj
