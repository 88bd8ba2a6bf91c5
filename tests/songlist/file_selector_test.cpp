// The file selector over folders of test files: the roots screen, folders before files and the
// exact ".mp3" rule, names as titles, the up rules, the stored folder, folders that vanish or
// cannot be read, the confirmation and the three ways of paying, bad files, the tempo of an
// import, the debug folder import, and files dropped on the window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "beat/beat_tracker.h"
#include "beat/tempo_text.h"
#include "audio/superpowered_sdk.h"
#include "data/configuration.h"
#include "engine/file_drop.h"
#include "engine/prefs.h"
#include "engine/ui/rect_transform.h"
#include "mobile/mobile_services.h"
#include "shell/folder_listing.h"
#include "shell/popup_ui.h"
#include "shell/util.h"
#include "tests/songlist/songlist_fixture.h"
#include "tests/support/file_permissions.h"

namespace pj {
namespace {

using test::HomeGame;
using test::Mp3Files;
using test::Shown;
using test::TextOf;
namespace fs = std::filesystem;

// A device: two storage roots with a few folders and files of their own.
struct Device {
    test::TempDir dir;
    std::string root0, root1;
    Device() {
        root0 = (dir.path / "sdcard").string();
        root1 = (dir.path / "storage").string();
        fs::create_directories(root0 + "/Music/Rock/Deep");
        fs::create_directories(root1);
        // The hook keeps this device's address and reads both strings at each call. Deleting a
        // root's directory therefore does not shorten the answer, which is how a test gets a root
        // that is named but cannot be read.
        FileSelector::storageRoots = [this] { return std::vector<std::string>{root0, root1}; };
    }
    // The hook is cleared first because it points into this object. The owner's rights are then
    // added to the top directory alone, without recursion, so a test that locks a folder further
    // down has to unlock it itself. The member dir is destroyed after this body, when the rights
    // are already back.
    ~Device() {
        FileSelector::storageRoots = nullptr;
        fs::permissions(dir.path, fs::perms::owner_all, fs::perm_options::add);
    }
    // Writes the text as raw bytes and makes the parent folders on the way. The default content is
    // the single byte "x", so such a file is an MP3 by name alone: enough for the listing, not for
    // an import that looks inside.
    void Touch(const std::string& path, const std::string& text = "x") {
        fs::create_directories(fs::path(path).parent_path());
        beat::testing::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

// The button type has to be set on the list before the popup opens, because it stands for the
// payment already chosen there: 1 is free, 2 a video, 3 diamonds. The stored "CurrentFolder" and
// the storage roots must also be in place by then. The result is null if no selector came up.
FileSelector* OpenSelector(HomeGame& h, int buttonType = 3) {
    h.list()->buttonType = buttonType;
    Util::ShowPopUp("FileSelector");
    h.g->StepFor(0.4); // its first frame lists, the next places the rows
    return FileSelector::instance;
}

// Keeps the order of the rows, so comparing the result with a list of several names checks their
// order too.
std::vector<std::string> Titles(const FileSelector* fs) {
    std::vector<std::string> t;
    for (const FileSelectorItem* i : fs->buttonList) t.push_back(i->title->text);
    return t;
}

TEST(FileSelector, TheRootsScreenNumbersReadableRootsByTheirPlaceAndSitsHigher) {
    Device d;
    // The device comes before the game so that the roots hook is set when the game starts and is
    // still set while the game is torn down, since locals are destroyed in reverse order.
    HomeGame h;
    FileSelector* fs = OpenSelector(h);
    ASSERT_TRUE(fs);
    EXPECT_EQ(Titles(fs), (std::vector<std::string>{"Storage 0", "Storage 1"}));
    EXPECT_FALSE(fs->upButton->IsActiveSelf());
    const float rootsY = fs->buttonList[0]->GetComponent<RectTransform>()->anchoredPosition.y;
    // A larger y is higher on the screen, as folder rows go down by subtracting 100 each. The
    // first root therefore sits 98 above the place where a folder's first row goes.
    EXPECT_FLOAT_EQ(rootsY, fs->rowOrigin.y + 98);
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject()));
    h.g->StepFor(0.1);
    EXPECT_EQ(fs->currentFolder, d.root0);
    EXPECT_FLOAT_EQ(fs->buttonList[0]->GetComponent<RectTransform>()->anchoredPosition.y, fs->rowOrigin.y);
    fs->Close();
    h.g->StepFor(0.5);
    // A root that cannot be read leaves a gap in the numbering.
    Prefs::Current().DeleteKey("CurrentFolder");
    // The local pointer is also called fs, but a name before :: is looked up among namespaces and
    // types and passes over variables, so this is still std::filesystem.
    fs::remove_all(d.root0);
    fs = OpenSelector(h);
    // The number is the root's index in the hook's answer, not its row: root1 is now the first row
    // and still reads 1.
    EXPECT_EQ(Titles(fs), (std::vector<std::string>{"Storage 1"}));
}

TEST(FileSelector, AFolderListsItsFoldersThenItsNewMp3FilesByTitle) {
    Device d;
    const std::string music = d.root0 + "/Music";
    // Dashes, underscores and commas turn into spaces in the title, while the extension stays:
    // this one becomes "my song live 2.mp3".
    d.Touch(music + "/my-song_live,2.mp3");
    // The extension is compared with its case, so this file stays out of the list. The next one
    // stays out because its name ends in ".txt".
    d.Touch(music + "/LOUD.MP3");
    d.Touch(music + "/notes.mp3.txt");
    d.Touch(music + "/already.mp3");
    // The cleaned title is cut to its first 22 characters, "a very long name of a " with the space
    // at the end, and three dots bring it to 25. The 18 characters of "my song live 2.mp3" stay
    // whole.
    d.Touch(music + "/a_very-long,name_of_a_song_indeed.mp3");
    fs::create_directories(music + "/Jazz");
    HomeGame h;
    // The song's name differs from the file's, so the file can be left out of the list only by its
    // path.
    RemoteFilesData::instance->AddSongLocal(SongItemModel(music + "/already.mp3", "Already", 100, 0, 0, "OPEN", 0));
    Prefs::Current().SetString("CurrentFolder", music);
    FileSelector* fs = OpenSelector(h);
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->currentFolder, music) << "the selector opens where the player left it";
    EXPECT_TRUE(fs->upButton->IsActiveSelf());
    // The two kinds are gathered apart and sorted, because the order in which a directory gives
    // its entries is up to the file system.
    std::vector<std::string> folders, files;
    for (const FileSelectorItem* i : fs->buttonList)
        (i->type == FileSelectorItem::ITEM_TYPE::FOLDER ? folders : files).push_back(i->title->text);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"Jazz", "Rock"}));
    EXPECT_EQ(files, (std::vector<std::string>{"a very long name of a ...", "my song live 2.mp3"}));
    for (size_t i = 0; i < fs->buttonList.size(); ++i) {
        // Folders first, 100 apart, in the order added.
        EXPECT_EQ(fs->buttonList[i]->type == FileSelectorItem::ITEM_TYPE::FOLDER, i < 2);
        EXPECT_FLOAT_EQ(fs->buttonList[i]->GetComponent<RectTransform>()->anchoredPosition.y,
                        fs->rowOrigin.y - 100.0f * static_cast<float>(i));
    }
    // Four rows of 100 and 300 more below them make 700: two folders and two files, with the three
    // refused names and the imported song taking no space.
    EXPECT_FLOAT_EQ(fs->container->sizeDelta.y, 4 * 100 + 300);
    EXPECT_FALSE(Shown(fs->buttonList[0]->gameObject(), "Add")) << "folder import is for debug builds";
}

TEST(FileSelector, UpGoesToTheParentOrToTheRootsFromARootOrJustBelowOne) {
    Device d;
    HomeGame h;
    FileSelector* fs = OpenSelector(h);
    // Only a folder at least two levels below a root goes to its real parent. "/Music" has root0
    // as its parent, yet up from there gives the empty folder, which stands for the roots screen,
    // and not root0.
    const struct {
        std::string from, to;
    } cases[] = {{d.root0 + "/Music/Rock", d.root0 + "/Music"}, {d.root0 + "/Music", ""}, {d.root0, ""}, {d.root1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // The folder is set directly, so the list has to be built by hand before the tap. That
        // build also brings back the up button, which the roots screen of the case before has
        // hidden.
        fs->SetCurrentFolder(c.from);
        fs->BuildList();
        ASSERT_TRUE(h.g->Tap(fs->upButton));
        EXPECT_EQ(fs->currentFolder, c.to);
        EXPECT_EQ(Prefs::Current().GetString("CurrentFolder", ""), c.to);
    }
    // Up into a parent that cannot be read leads to the roots.
    test::ObeyFilePermissions obey;
    // The cases above have run by now and their failures still count; the skip leaves out just the
    // rest. A superuser, for one, reads a folder whatever its mode says.
    if (!obey.Works()) GTEST_SKIP() << "cannot obey file permissions here";
    fs->SetCurrentFolder(d.root0 + "/Music/Rock/Deep");
    // The list is built while everything can still be read. Mode 0300 then leaves the owner write
    // and search but no read, so Rock exists and Deep can be reached, but Rock cannot be listed.
    fs->BuildList();
    ::chmod((d.root0 + "/Music/Rock").c_str(), 0300);
    // The handler is called directly, and the mode is put back right after it, before the check,
    // so that the folder can be listed and removed again.
    fs->Up_Click();
    ::chmod((d.root0 + "/Music/Rock").c_str(), 0755);
    EXPECT_EQ(fs->currentFolder, "");
}

TEST(FileSelector, FoldersThatVanishOrCannotBeReadNeverBreakTheList) {
    Device d;
    HomeGame h;
    // A stored folder that is gone: forgotten, the roots come up.
    Prefs::Current().SetString("CurrentFolder", d.root0 + "/Gone");
    FileSelector* fs = OpenSelector(h);
    EXPECT_EQ(fs->currentFolder, "");
    // The key itself is gone, which is more than an empty value: GetString with an empty default
    // could not tell the two apart.
    EXPECT_FALSE(Prefs::Current().HasKey("CurrentFolder"));
    EXPECT_EQ(fs->buttonList.size(), 2u);
    // A folder removed between the tap and the listing: the message names it; the way up stays.
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject()));
    // No frames are stepped between the two taps, so the first tap must already have rebuilt the
    // list for this row to be Music.
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject())); // Music
    fs::remove_all(d.root0 + "/Music");
    const int shown = Util::messagesShown;
    fs->BuildList();
    EXPECT_EQ(Util::messagesShown, shown + 1);
    // The full path follows the localized text directly, with no separator added here.
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("FAILED_LOAD_FOLDER") + d.root0 + "/Music");
    EXPECT_TRUE(fs->buttonList.empty());
    EXPECT_TRUE(fs->upButton->IsActiveSelf());
    // Unreadable subfolders are left out; an unreadable folder itself says so.
    test::ObeyFilePermissions obey;
    if (!obey.Works()) GTEST_SKIP() << "cannot obey file permissions here";
    fs::create_directories(d.root1 + "/Open");
    fs::create_directories(d.root1 + "/Locked");
    ::chmod((d.root1 + "/Locked").c_str(), 0000);
    fs->SetCurrentFolder(d.root1);
    fs->BuildList();
    EXPECT_EQ(Titles(fs), std::vector<std::string>{"Open"});
    // Locked has no row to tap, so the folder is set directly to reach the message for it.
    fs->SetCurrentFolder(d.root1 + "/Locked");
    fs->BuildList();
    EXPECT_EQ(Util::lastMessage, LocalizationManager::Text("FAILED_LOAD_FOLDER") + d.root1 + "/Locked");
    ::chmod((d.root1 + "/Locked").c_str(), 0755);
}

TEST(FileSelector, ThePaymentChosenOnTheListIsSettledOnlyByYes) {
    Mp3Files files;
    const std::string song = files.Clicks("pay.mp3", 120, 0.4, 8);
    // Each case starts with 80 diamonds. Type 3 with yes leaves 80 - 50 = 30; type 2 costs nothing
    // here; type 1 uses up the free import. A no leaves the balance and the free import as they
    // were, whatever the type. A null in the last column means that no payment is reported.
    const struct {
        int buttonType;
        bool yes;
        int charged;
        bool freeUsed;
        const char* reported;
    } cases[] = {{3, true, 50, false, "Diamond"},
                 {3, false, 0, false, nullptr},
                 {2, true, 0, false, "Video"},
                 {1, true, 0, true, "Free"},
                 {1, false, 0, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttonType) + (c.yes ? " yes" : " no"));
        HomeGame h;
        h.SetDiamonds(80);
        FileSelector::storageRoots = [&] { return std::vector<std::string>{files.dir.path.string()}; };
        Prefs::Current().SetString("CurrentFolder", files.dir.path.string());
        FileSelector* fs = OpenSelector(h, c.buttonType);
        // The stored folder is the storage root itself, so the selector opens on the file and not
        // on the roots screen.
        ASSERT_EQ(Titles(fs), std::vector<std::string>{"pay.mp3"});
        ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject()));
        EXPECT_TRUE(fs->confirmObj->IsActiveSelf());
        EXPECT_EQ(TextOf(fs->confirmObj->Find("Text")), "Import this song?\n<color='#00E031'>pay.mp3</color>");
        EXPECT_EQ(CoreData::instance->Diamond(), 80) << "nothing is charged by the tap";
        ASSERT_TRUE(h.g->Tap(fs->confirmObj, c.yes ? "Buttons/Yes" : "Buttons/No"));
        h.g->StepFor(0.6);
        EXPECT_EQ(CoreData::instance->Diamond(), 80 - c.charged);
        // The free import is on until it is used, hence the negation.
        EXPECT_EQ(!Configuration::FreeAddSongIsOn(), c.freeUsed);
        // The last "LocalSong_Add" event decides. The test of c.reported comes first so that no
        // parameter is built from a null pointer.
        bool reported = false;
        for (const RecordedEvent& e : MobileServices::instance().EngineEvents())
            if (e.name == "LocalSong_Add") reported = c.reported && e.params == EventParams{{"Type", c.reported}};
        EXPECT_EQ(reported, c.reported != nullptr);
        if (!c.yes) {
            EXPECT_FALSE(fs->confirmObj->IsActiveSelf());
            EXPECT_TRUE(fs->IsOpen()) << "the selector stays open";
            EXPECT_FALSE(RemoteFilesData::instance->IsLocalSong(song));
        } else {
            // The tracker works in real time on its own thread, so the wait is for the selector to
            // go, which happens after the song has been added.
            ASSERT_TRUE(h.g->StepUntilServed([] { return !FileSelector::instance; }, 20));
            EXPECT_TRUE(RemoteFilesData::instance->IsLocalSong(song));
        }
    }
}

TEST(FileSelector, DiamondsSpentSinceTheSelectorOpenedSendToTheShopInsteadOfBelowZero) {
    Mp3Files files;
    const std::string song = files.Clicks("late.mp3", 120, 0.4, 8);
    HomeGame h;
    MobileServices::instance().SetInternetAvailable(true);
    h.SetDiamonds(80);
    Prefs::Current().SetString("CurrentFolder", files.dir.path.string());
    FileSelector::storageRoots = [&] { return std::vector<std::string>{files.dir.path.string()}; };
    FileSelector* fs = OpenSelector(h, 3);
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject()));
    // The balance falls after the confirmation is open, so the check has to be made when yes is
    // tapped. Charging 50 from 30 would leave -20; the balance stays at 30 and the shop opens.
    h.SetDiamonds(30);
    ASSERT_TRUE(h.g->Tap(fs->confirmObj, "Buttons/Yes"));
    h.g->StepFor(0.6);
    EXPECT_EQ(CoreData::instance->Diamond(), 30);
    EXPECT_TRUE(PopupUI::FindOpen("Shop"));
    EXPECT_FALSE(fs->IsImporting());
    EXPECT_FALSE(RemoteFilesData::instance->IsLocalSong(song));
}

TEST(FileSelector, FilesThatAreNoMp3OrCannotBeReadAreRefusedBeforeAnyCharge) {
    Mp3Files files;
    files.Text("fake.mp3", "I am a text file that only looks like a song by its name.");
    files.Text("empty.mp3", "");
    // This is a real MP3, so its mode is the one reason to refuse it. The mode changes after the
    // list is built, and the row stays there to be tapped.
    const std::string locked = files.Clicks("locked.mp3", 120, 0.4, 4);
    HomeGame h;
    h.SetDiamonds(80);
    FileSelector::storageRoots = [&] { return std::vector<std::string>{files.dir.path.string()}; };
    Prefs::Current().SetString("CurrentFolder", files.dir.path.string());
    FileSelector* fs = OpenSelector(h, 3);
    const struct {
        const char* file;
        const char* key;
    } cases[] = {{"fake.mp3", "NOT_MP3_FILE"}, {"empty.mp3", "NOT_MP3_FILE"}, {"locked.mp3", "CANT_READ_SONG_FILE"}};
    test::ObeyFilePermissions obey;
    ::chmod(locked.c_str(), 0000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Where modes are not obeyed the locked file would open normally, so just this case is
        // passed over and the other two still count.
        if (std::string(c.file) == "locked.mp3" && !obey.Works()) continue;
        // The row is found by its title, since the order of files is not fixed. These names hold
        // no character that the title replaces, so title and file name are equal.
        FileSelectorItem* row = nullptr;
        for (FileSelectorItem* i : fs->buttonList)
            if (i->title->text == c.file) row = i;
        ASSERT_TRUE(row);
        const int shown = Util::messagesShown;
        ASSERT_TRUE(h.g->Tap(row->gameObject()));
        EXPECT_EQ(Util::messagesShown, shown + 1);
        EXPECT_EQ(Util::lastMessage, LocalizationManager::Text(c.key) + "\n" + c.file);
        EXPECT_FALSE(fs->confirmObj->IsActiveSelf());
        h.g->StepFor(0.4);
        // The message is closed before the next row is tapped; the waits around it give it time to
        // open and to go.
        if (PopupUI* m = PopupUI::FindOpen("MessagePopup")) m->Close();
        h.g->StepFor(0.4);
    }
    ::chmod(locked.c_str(), 0644);
    EXPECT_EQ(CoreData::instance->Diamond(), 80);
    EXPECT_TRUE(RemoteFilesData::instance->localSongList.empty());
}

TEST(FileSelector, AnImportPlaysOnTheTrackedBeatOrAtOneHundredWhenTheTrackerIsUnsure) {
    Mp3Files files;
    const std::string clicks = files.Clicks("clicks.mp3", 128, 0.35, 16);
    const std::string silent = files.Silence("silent.mp3", 10);
    const std::string shortOne = files.Clicks("short.mp3", 128, 0.2, 2);
    for (const std::string& path : {clicks, silent, shortOne}) {
        SCOPED_TRACE(path);
        HomeGame h;
        h.SetDiamonds(80);
        FileSelector::storageRoots = [&] { return std::vector<std::string>{files.dir.path.string()}; };
        Prefs::Current().SetString("CurrentFolder", files.dir.path.string());
        FileSelector* fs = OpenSelector(h, 3);
        // The confirmation is opened directly for the path, so no row is needed and the three
        // files can share one folder.
        fs->ImportConfirm(FileSelector::SongForFile(path));
        fs->Confirm_Yes();
        EXPECT_EQ(TextOf(fs->confirmObj->Find("Text")), "Importing...");
        EXPECT_FALSE(Shown(fs->confirmObj, "Buttons"));
        // The tracker runs on its own thread: real time passes while the frames go on.
        ASSERT_TRUE(h.g->StepUntilServed(
            [] { return TextOf(FileSelector::instance->confirmObj->Find("Text")) == "Song imported!"; }, 30));
        // The dialog closes about half a second after saying so.
        h.g->StepFor(0.3);
        // The selector must still be there 0.3 seconds after the message and gone within one more
        // second, which brackets the closing time.
        EXPECT_TRUE(FileSelector::instance);
        ASSERT_TRUE(h.g->StepUntil([] { return !FileSelector::instance; }, 1));
        const SongItemModel& song = RemoteFilesData::instance->localSongList.Songs().front();
        EXPECT_EQ(song.path, path) << "the new song is the first imported song";
        EXPECT_EQ(h.list()->Entries().front().songID, path);
        // The test runs the same analysis on the same file and compares the results, so the
        // tracker has to give equal answers for equal input.
        const beat::BeatResult tracked = beat::AnalyseBeatFile(path);
        if (path == clicks) {
            ASSERT_EQ(tracked.status, beat::BeatStatus::Ok) << tracked.reason;
            // The expected values take the same way through text and back as the import, so digits
            // lost in the text are lost on both sides.
            const auto [tempo, offset] = SuperpoweredSDK::ParseBPM(beat::TempoTextFor(tracked.bpm, tracked.firstBeat));
            EXPECT_FLOAT_EQ(song.bmp, tempo);
            EXPECT_FLOAT_EQ(song.startTime, offset);
            // Two percent of 128 is 2.56, so 125.44 to 130.56 passes. This checks the tracker
            // against the file's true tempo, where the lines above compare it with itself. A beat
            // lasts 60 / 128 = 0.46875 seconds, and the start may be off by 0.03.
            EXPECT_NEAR(song.bmp, 128, 128 * 0.02);
            EXPECT_NEAR(beat::testing::PhaseError(song.startTime, 0.35, 60.0 / 128), 0, 0.03);
        } else {
            // Silence and a clip that is too short give no usable beat. The import still succeeds,
            // with tempo 100 and start 0.
            EXPECT_NE(tracked.status, beat::BeatStatus::Ok);
            EXPECT_FLOAT_EQ(song.bmp, 100);
            EXPECT_FLOAT_EQ(song.startTime, 0);
        }
    }
}

TEST(FileSelector, ASelectorGoneMidImportStopsTheTrackerAndAddsNothing) {
    Mp3Files files;
    // The file is long so that the tracker is still busy when the selector is destroyed two frames
    // later.
    const std::string song = files.Clicks("long.mp3", 120, 0.4, 90);
    HomeGame h;
    FileSelector::storageRoots = [&] { return std::vector<std::string>{files.dir.path.string()}; };
    FileSelector* fs = OpenSelector(h, 2);
    fs->ImportConfirm(FileSelector::SongForFile(song));
    fs->Confirm_Yes();
    h.g->hb->Step();
    h.g->hb->Step(); // the tracker's thread is reading now
    Destroy(fs->gameObject()); // e.g. the scene changes under it
    // These frames give a late result the chance to arrive, so the checks below also cover an
    // import that would finish after its selector is gone.
    h.g->StepFor(0.5);
    EXPECT_FALSE(FileSelector::instance);
    EXPECT_FALSE(RemoteFilesData::instance->IsLocalSong(song));
    EXPECT_TRUE(h.g->AtHome());
}

TEST(FileSelector, TheDebugFolderImportTakesEveryMp3OneLevelDeepAndReplacesTheImportedList) {
    Device d;
    const std::string music = d.root0 + "/Music";
    // Of these five files three are taken. The case of the extension does not matter here, unlike
    // in the list, so TWO.MP3 and four.Mp3 count. The .ogg file is left out, and so is five.mp3,
    // which lies two levels below the folder that is added.
    d.Touch(music + "/one.mp3");
    d.Touch(music + "/TWO.MP3");
    d.Touch(music + "/three.ogg");
    d.Touch(music + "/Rock/four.Mp3");
    d.Touch(music + "/Rock/Deep/five.mp3");
    HomeGame h;
    // Set before the selector opens, because the rows get their "Add" button when they are built.
    Configuration::instance->isDebug = true;
    RemoteFilesData::instance->AddSongLocal(SongItemModel("/elsewhere/old.mp3", "Old", 100, 0, 0, "OPEN", 0));
    Prefs::Current().SetString("CurrentFolder", d.root0);
    FileSelector* fs = OpenSelector(h, 3);
    ASSERT_EQ(Titles(fs), std::vector<std::string>{"Music"});
    ASSERT_TRUE(Shown(fs->buttonList[0]->gameObject(), "Add"));
    ASSERT_TRUE(h.g->Tap(fs->buttonList[0]->gameObject(), "Add"));
    h.g->StepFor(0.6);
    EXPECT_FALSE(FileSelector::instance);
    std::vector<std::string> names;
    for (const SongItemModel& s : RemoteFilesData::instance->localSongList.Songs()) {
        names.push_back(s.name);
        // The files hold a single byte, so there is no beat to find; each song gets tempo 100 and
        // start 0.
        EXPECT_FLOAT_EQ(s.bmp, 100);
        EXPECT_FLOAT_EQ(s.startTime, 0);
    }
    std::sort(names.begin(), names.end());
    // Sorting goes by character code, which puts the capital T before the small letters. "Old" is
    // missing because the import replaces the list.
    EXPECT_EQ(names, (std::vector<std::string>{"TWO.MP3", "four.Mp3", "one.mp3"}));
    EXPECT_TRUE(RemoteFilesData::instance->songList.empty()) << "until the catalogue loads again";
    EXPECT_EQ(CoreData::instance->Diamond(), 15) << "nothing charged";
    Configuration::instance->isDebug = false;
}

TEST(FileSelector, ADroppedMp3GoesThroughTheImportButtonsPaymentThenTheConfirmation) {
    Mp3Files files;
    const std::string song = files.Clicks("dropped.mp3", 120, 0.3, 8);
    const std::string text = files.Text("dropped.txt", "not a song");
    HomeGame h;
    // Not an MP3 by name: refused with a message, nothing opens.
    FileDrop::Post(text);
    h.g->StepFor(0.2);
    // The message is searched and not compared whole, as it may hold more than the localized text.
    EXPECT_NE(Util::lastMessage.find(LocalizationManager::Text("NOT_MP3_FILE")), std::string::npos);
    EXPECT_FALSE(FileSelector::instance);
    if (PopupUI* m = PopupUI::FindOpen("MessagePopup")) m->Close();
    h.g->StepFor(0.4);
    // No imports yet: the video button is the one shown, so the drop asks for a video first.
    h.LocalAds();
    FileDrop::Post(song);
    // Long enough for the video to play and for the selector to open after it.
    h.g->StepFor(2.0);
    EXPECT_EQ(h.list()->buttonType, 2);
    FileSelector* fs = FileSelector::instance;
    ASSERT_TRUE(fs) << "the watched video opens the selector";
    ASSERT_TRUE(fs->confirmObj->IsActiveSelf()) << "straight to the confirmation of the dropped file";
    // The path comes from the drop: no folder was stored and no row was tapped in this test.
    EXPECT_EQ(fs->song.path, song);
    ASSERT_TRUE(h.g->Tap(fs->confirmObj, "Buttons/Yes"));
    ASSERT_TRUE(h.g->StepUntilServed([] { return !FileSelector::instance; }, 20));
    EXPECT_TRUE(RemoteFilesData::instance->IsLocalSong(song));
    // The same file again is already imported.
    FileDrop::Post(song);
    // The drop is refused by the song's path before any payment is asked for, so a message is what
    // is left to check.
    h.g->StepFor(0.2);
    EXPECT_NE(Util::lastMessage.find(LocalizationManager::Text("SONG_ALREADY_IMPORTED")), std::string::npos);
}

} // namespace
} // namespace pj
