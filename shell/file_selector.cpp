// FileSelector: roots, folder lists, the up rules, the confirmation, paying and importing.
#include "shell/file_selector.h"

#include <algorithm>
#include <cctype>

#include "analytics/analytic_helper.h"
#include "audio/sound_manager.h"
#include "audio/superpowered_sdk.h"
#include "beat/beat_analysis.h"
#include "beat/tempo_text.h"
#include "data/configuration.h"
#include "data/localization_manager.h"
#include "data/remote_files_data.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "shell/folder_listing.h"
#include "shell/song_list.h"
#include "shell/top_bar.h"
#include "shell/util.h"

namespace pj {

namespace {
// Browses storage for MP3 files and imports the chosen one as a local song. An empty currentFolder
// stands for the list of storage roots; navigation changes it through SetCurrentFolder, which also
// saves it, and BuildList then redraws the rows. A single import goes from ImportConfirm through
// Confirm_Yes to the Importing routine: song carries the choice, and importing_ keeps out a second
// import and holds off the back key until the routine ends. ImportFolder adds a whole folder
// directly, with no confirmation or tempo analysis.
void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}
// Adds no second separator after a folder that already ends in one: "/" and "a" give "/a". Paths
// are compared as plain text here, so "//a" would count as a different one.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + "/" + name;
}
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// The cast to unsigned char is needed because tolower is undefined for negative values, which the
// bytes of non-English names can be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// A failed analysis still returns a tempo, the one ParseBPM gives for an empty text, so the import
// can finish after the charge has been made.
std::pair<float, float> TempoFromResult(const beat::BeatResult& r, const std::string& path) {
    if (r.status != beat::BeatStatus::Ok) {
        Log::Error(std::string("Pondjump FileSelector.Importing tempo ") + beat::BeatStatusName(r.status) + " (" + r.reason +
                   ") for " + path + ": 100 bpm");
        return SuperpoweredSDK::ParseBPM("");
    }
    return SuperpoweredSDK::ParseBPM(beat::TempoTextFor(r.bpm, r.firstBeat));
}
} // namespace

void FileSelector::Awake() {
    instance = this;
    location = LOCATION_NAME::SELECT_LOCALSONG;
    PopupUI::Awake();
}

void FileSelector::OnEnable() {
    PopupUI::OnEnable();
    // The back key closes the selector, after the dialogs of the shell's own list; an import
    // under way is not cut short (it is paid), so the key waits for it.
    backHandler_ = Configuration::BackKeyHandlers().Add(BackKeyStep::Credit, [this] {
        if (!IsOpen()) return false;
        if (!importing_) Close();
        return true;
    });
}

// The handler captures this, so it must leave the chain before the selector is gone.
void FileSelector::OnDisable() { Configuration::BackKeyHandlers().Remove(backHandler_); }

void FileSelector::OnDestroy() {
    PopupUI::OnDestroy();
    // A newer selector may have taken over instance; only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void FileSelector::Start() {
    if (scrollView && scrollView->transform().Parent()) Util::UpdateBannerContent(scrollView->transform().Parent());
    currentFolder = GetCurrentFolder();
    buttonList.clear();
    mainFolder = storageRoots ? storageRoots() : DesktopStorageRoots();
    std::string joined;
    for (const std::string& r : mainFolder) joined += r + ";";
    if (!joined.empty()) joined.pop_back();
    Log::Error("Pondjump FileSelector.Start androidExternalStoragePath:" + joined);
    // The folder saved by an earlier run may no longer exist, on a removed card for example; the
    // selector then starts at the storage list.
    if (!currentFolder.empty() && !FileSystem::DirectoryExists(currentFolder)) SetCurrentFolder("");
    BuildList();
}

// Compares exact text, so the same folder written with a trailing slash is not taken for a root.
bool FileSelector::IsRoot(const std::string& folder) const {
    return std::find(mainFolder.begin(), mainFolder.end(), folder) != mainFolder.end();
}

void FileSelector::SetCurrentFolder(const std::string& folder) {
    currentFolder = folder;
    // The storage list is saved as the absence of the key, which GetCurrentFolder reads back as an
    // empty text.
    if (folder.empty()) Prefs::Current().DeleteKey("CurrentFolder");
    else Prefs::Current().SetString("CurrentFolder", folder);
}

std::string FileSelector::GetCurrentFolder() { return Prefs::Current().GetString("CurrentFolder", ""); }

void FileSelector::BuildList() {
    if (!container) return;
    container->anchoredPosition = {0, 0};
    if (scrollView) scrollView->velocity = {};
    positionY = 0;
    if (upButton) upButton->SetActive(!currentFolder.empty());
    // positionY is how far down the next row goes. The up button is hidden on the storage list,
    // and the negative start places those rows 98 units higher.
    if (currentFolder.empty()) positionY = -98;
    for (FileSelectorItem* b : buttonList)
        if (b) Destroy(b->gameObject());
    buttonList.clear();

    if (currentFolder.empty()) {
        // The number in the title is the root's index, so an unreadable root leaves a gap:
        // "Storage 0" may be followed by "Storage 2".
        for (size_t i = 0; i < mainFolder.size(); ++i)
            if (Util::CanReadDirectory(mainFolder[i]))
                AddButton("Storage " + std::to_string(i), mainFolder[i], FileSelectorItem::ITEM_TYPE::FOLDER);
        return;
    }
    const FolderListing list = ListFolder(currentFolder);
    if (!list.ok) {
        // Gone, or no longer listable: say which folder, keep the way up.
        Log::Error("Pondjump FileSelector.BuildList ex:" + currentFolder + ": " + list.error);
        Util::ShowMessage(LocalizationManager::Text("FAILED_LOAD_FOLDER") + currentFolder, 0);
        return;
    }
    // At the very top of the file system only the folders named sdcard and storage are offered, in
    // any letter case.
    const bool atTop = currentFolder == "/" || currentFolder == "\\";
    for (const std::string& name : list.folders) {
        const std::string full = JoinPath(currentFolder, name);
        // Folders that cannot be read get no row, so the player is not led into one that fails to
        // list.
        if (!Util::CanReadDirectory(full)) continue;
        if (atTop) {
            const std::string l = Lower(name);
            if (l != "sdcard" && l != "storage") continue;
            Log::Error("Pondjump folder:" + full);
        }
        AddButton(name, full, FileSelectorItem::ITEM_TYPE::FOLDER);
    }
    for (const std::string& name : list.files) {
        const std::string full = JoinPath(currentFolder, name);
        // Files that are already local songs are left out of the list.
        if (!EndsWith(name, ".mp3") || RemoteFilesData::IsLocalSongPath(full)) continue;
        AddButton(name, full, FileSelectorItem::ITEM_TYPE::FILE);
    }
    // positionY now stands just past the last row; the extra 300 leaves room to scroll that row
    // clear of the bottom edge.
    container->sizeDelta = {container->sizeDelta.x, positionY + 300};
}

void FileSelector::AddButton(const std::string& nameItem, const std::string& patItem, FileSelectorItem::ITEM_TYPE type) {
    const std::string title = Util::FileNameToTitle(nameItem);
    GameObject* o =
        Prefabs::Create(type == FileSelectorItem::ITEM_TYPE::FILE ? itemFile : itemFolder, &container->gameObject()->transform);
    auto* row = o ? o->GetComponent<FileSelectorItem>() : nullptr;
    // A prefab that is missing or has no FileSelectorItem is dropped before positionY moves on, so
    // it leaves no gap in the list.
    if (!row) {
        if (o) Destroy(o);
        return;
    }
    o->SetActive(true);
    row->SetValues(title, patItem, type);
    if (auto* r = o->GetComponent<RectTransform>()) {
        r->anchorMin = r->anchorMax = {0.5f, 1};
        r->pivot = {0.5f, 1};
        r->anchoredPosition = rowOrigin;
    }
    // The offset is taken before positionY grows: the first row of a folder moves by 0, the second
    // by one kRowStep down. The row waits at rowOrigin until the next frame.
    StartRoutine(DelayUpdate(Ref<FileSelectorItem>(row), {0, -positionY, 0}));
    buttonList.push_back(row);
    positionY += kRowStep;
}

Routine FileSelector::DelayUpdate(Ref<FileSelectorItem> item, Vector3 localPosition) {
    co_await Wait::NextFrame();
    // BuildList may have destroyed the row during the wait, so the reference is checked again
    // before the row is moved.
    if (FileSelectorItem* row = item.Get())
        if (auto* r = row->GetComponent<RectTransform>()) r->anchoredPosition += Vector2{localPosition.x, localPosition.y};
}

void FileSelector::Up_Click() {
    ButtonSound();
    if (currentFolder.empty()) return;
    // Going up from a root leads to the storage list, whatever the file system holds above it.
    if (IsRoot(currentFolder)) {
        SetCurrentFolder("");
    } else {
        const std::optional<std::string> parent = Util::GetParentFolder(currentFolder);
        // With no parent, or one that cannot be read, the storage list is the way out, so the
        // player is not stuck in a folder.
        if (!parent || !Util::CanReadDirectory(*parent)) {
            SetCurrentFolder("");
        } else {
            SetCurrentFolder(*parent);
            if (IsRoot(*parent)) SetCurrentFolder("");
        }
    }
    BuildList();
}

SongItemModel FileSelector::SongForFile(const std::string& path) {
    // Accepts both kinds of separator: "C:\Music\a.mp3" gives "a.mp3", and a path without any is
    // used whole.
    const size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return SongItemModel(path, Util::FileNameToTitle(file), 100, 1, 0, SongTypeName(SONGTYPE::OPEN), 0);
}

void FileSelector::SetConfirmText(const std::string& text) {
    if (!confirmObj) return;
    if (GameObject* t = confirmObj->Find("Text"))
        if (auto* label = t->GetComponent<Text>()) label->text = text;
}

void FileSelector::ImportConfirm(const SongItemModel& songImport) {
    ButtonSound();
    if (importing_) return; // one import at a time
    // A file that cannot be read or is no MP3 is refused before anything is charged.
    if (const std::string problem = Mp3HeaderProblem(songImport.path); !problem.empty()) {
        Log::Error("Pondjump FileSelector.ImportConfirm ex:" + songImport.path + " " + problem);
        // The message depends on the exact wording returned by Mp3HeaderProblem; if that text
        // changes, unreadable files are reported as not being MP3.
        const bool unreadable = problem == "cannot be read";
        Util::ShowMessage(LocalizationManager::Text(unreadable ? "CANT_READ_SONG_FILE" : "NOT_MP3_FILE") + "\n" + songImport.name,
                          0);
        return;
    }
    // Stored before the dialog shows, because Confirm_Yes takes the file from here.
    song = songImport;
    if (!confirmObj) return;
    confirmObj->SetActive(true);
    SetConfirmText(LocalizationManager::Text("ASK_IMPORT") + "\n<color='#00E031'>" + song.name + "</color>");
    // Confirm_Yes hides the buttons for the length of an import, so they are switched back on for
    // the next question.
    if (GameObject* b = confirmObj->Find("Buttons")) b->SetActive(true);
}

void FileSelector::Confirm_No() {
    ButtonSound();
    // Once the import is under way the dialog stays up to show its progress text.
    if (importing_) return;
    if (confirmObj) confirmObj->SetActive(false);
}

void FileSelector::Confirm_Yes() {
    ButtonSound();
    // Refuses a second press during an import, and a press before ImportConfirm has accepted a
    // file.
    if (importing_ || song.path.empty()) return;
    // The button type of the song list decides the payment: 1 uses up the free import, 3 costs
    // localItemPrice diamonds, and other values, as well as a missing list, take nothing.
    const int type = SongList::instance ? SongList::instance->buttonType : 0;
    const int balance = CoreData::instance ? CoreData::instance->Diamond() : 0;
    // Checked before anything is taken. With a price of 50 and a balance of 30, the prompt asks
    // for the missing 20.
    if (type == 3 && balance < SongList::localItemPrice) {
        // Spent elsewhere since the selector opened: the shop, not a balance below zero.
        Util::ShowNeedMore(SongList::localItemPrice - balance);
        return;
    }
    if (type == 1) {
        Configuration::SetFreeAddSongOff();
    } else if (type == 3) {
        // One route or the other, so the price is taken once; without a top bar the balance is
        // changed directly.
        if (TopBar::instance) TopBar::instance->UpdateDiamond(-SongList::localItemPrice, Income_Type::NONE);
        else if (CoreData::instance) CoreData::instance->IncreaseDiamonds(-SongList::localItemPrice);
    }
    AnalyticHelper::LocalSongAdd(type);
    if (confirmObj)
        if (GameObject* b = confirmObj->Find("Buttons")) b->SetActive(false);
    SetConfirmText(LocalizationManager::Text("IMPORTING"));
    // Set before the routine starts, since that waits a frame before doing any work. The routine
    // gets its own copy of song.
    importing_ = true;
    StartRoutine(Importing(song));
}

// Reads 0 whenever no analysis job exists, which includes the closing steps of an import, after
// the job is released.
float FileSelector::ImportProgress() const { return analysis_ ? analysis_->Progress() : 0; }

Routine FileSelector::Importing(SongItemModel songItem) {
    co_await Wait::NextFrame();
    // The tracker reads the file on its own thread; the dialog keeps drawing meanwhile.
    // (The wait captures no owning pointer: the routine belongs to this dialog, which owns the job.)
    analysis_ = std::make_shared<beat::BeatAnalysis>(songItem.path);
    co_await Wait::Until([this] { return analysis_->IsDone(); });
    // Tempo and offset are copied out here, so the job can be released on the next line.
    const auto [tempo, offset] = TempoFromResult(analysis_->Result(), songItem.path);
    analysis_.reset();
    co_await Wait::NextFrame();
    // The measured tempo has to be in the song before AddSongLocal receives it, and the list is
    // rebuilt only after that.
    songItem.UpdateBPM(tempo, offset);
    if (RemoteFilesData::instance) RemoteFilesData::instance->AddSongLocal(songItem);
    if (SongList::instance) SongList::instance->BuidListNew();
    co_await Wait::NextFrame();
    SetConfirmText(LocalizationManager::Text("SUCCESSFULLY"));
    // Leaves the success text on screen for half a second before the dialog closes.
    co_await Wait::Realtime(0.5f);
    // Cleared before Close, so a selector opened again accepts a new import.
    importing_ = false;
    Close();
}

void FileSelector::ImportFolder(const std::string& folder) {
    if (SongList::instance) SongList::instance->ClearAllItems();
    // Adds the MP3 files of one folder and returns its listing, which gives the caller the
    // subfolders without reading the folder twice.
    auto addAll = [](const std::string& dir) {
        const FolderListing list = ListFolder(dir);
        for (const std::string& name : list.files) {
            // The extension is what follows the last dot, in any letter case: "a.b.MP3" is taken,
            // while a file named just "mp3" is not.
            const size_t dot = name.find_last_of('.');
            if (dot == std::string::npos || Lower(name.substr(dot + 1)) != "mp3") continue;
            if (RemoteFilesData::instance)
                RemoteFilesData::instance->AddSongLocal(SongItemModel(JoinPath(dir, name), name, 100, 0, 0, "OPEN", 0));
        }
        return list;
    };
    const FolderListing top = addAll(folder);
    // Goes one level down only: the listings of the subfolders are ignored, so folders inside them
    // are not visited.
    for (const std::string& sub : top.folders) addAll(JoinPath(folder, sub));
    // The list is rebuilt once, after all files are added, rather than for each song.
    if (SongList::instance) SongList::instance->BuidListNew();
    Close();
}

} // namespace pj
