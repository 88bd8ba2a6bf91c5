// Song list scene data: the list node, one row template per row kind, the import buttons, and
// the dialogs of the list. Rows are 660 x 100 cards 105 apart; every start-side node mirrors
// for right-to-left languages.
#include "scenes/song_list_scene.h"

#include "data/localized_text.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "scenes/dialog_frame.h"
#include "scenes/ui_kit.h"
#include "shell/file_selector.h"
#include "shell/file_selector_item.h"
#include "shell/rtl_mirror.h"
#include "shell/song_details.h"
#include "shell/song_item_controller.h"
#include "shell/song_list.h"
#include "shell/unlock_push_song.h"

namespace pj {

namespace {

using namespace ui;

// Builds the song list and, as prefabs, its rows and dialogs. BuildSongList creates the scroll
// view in a given panel and passes SongList the names of its row prefabs; RegisterSongListPrefabs
// puts the matching factories under those names, so it must run before the list asks for a row. A
// row or dialog is built detached, with its controller on it, the controller's fields filled and
// the buttons wired to its methods. Rows, import buttons and the separator start switched off,
// since the list decides which of them to show and where.
constexpr float kRowW = 660, kRowH = 100;
// Indexed by SongList::RowKind: registration casts the index back to the kind, so the order here
// must follow that enum or a name yields the wrong row. The list and the registration share this
// table, which keeps their names equal.
constexpr const char* kRowPrefab[SongList::kRowKinds] = {"Prefabs/SongRow/Open", "Prefabs/SongRow/Lock", "Prefabs/SongRow/Video",
                                                         "Prefabs/SongRow/Push", "Prefabs/SongRow/Local"};

// Returns its argument, so it can wrap a call that creates a node.
GameObject* Mirrored(GameObject* o) {
    o->AddComponent<RtlMirror>();
    return o;
}

// Takes no touches, so a press on an icon goes to the button or row behind it.
Image* Icon(GameObject* parent, const std::string& name, const std::string& icon, Vector2 anchor, Vector2 pos, float size,
            Color color) {
    GameObject* o = Node(parent, name, anchor, pos, {size, size});
    auto* im = o->AddComponent<Image>();
    im->icon = icon;
    im->color = color;
    im->raycastTarget = false;
    Mirrored(o);
    return im;
}

// A single line that begins at the reading side. The anchor is the left edge but x is the label's
// centre, so x must be the wanted start plus half the width: a 330 wide name at 300 starts at 135.
// Text that is too long ends in an ellipsis.
Text* StartLabel(GameObject* parent, const std::string& name, const std::string& key, int font, Vector2 pos, Vector2 size,
                 Color color) {
    Text* t = Label(parent, name, key, font, pos, size, color, {0, 0.5f});
    t->alignment = TextAnchor::MiddleLeft;
    // Switches the alignment to the right for right to left text, to go with the mirrored
    // position.
    t->alignByDirection = true;
    t->wrap = false;
    t->overflow = TextOverflow::Ellipsis;
    Mirrored(t->gameObject());
    return t;
}

// A pill at the row's end side with an icon and a label (its "Text" child).
GameObject* Pill(GameObject* row, const std::string& name, const std::string& icon, const std::string& key, Color color,
                 Text** textOut = nullptr) {
    // On a 660 wide row this spans 475 to 645. The name and score lines end at 465, so a wider
    // pill would touch them.
    GameObject* p = Mirrored(Node(row, name, {1, 0.5f}, {-100, 0}, {170, 62}));
    auto* bg = p->AddComponent<Image>();
    bg->sprite = "round pill";
    bg->color = color;
    // The icon mirrors inside the pill, and the text does as well, so they swap sides and do not
    // collide in right to left languages.
    Icon(p, "Icon", icon, {0, 0.5f}, {32, 0}, 34, colors::kText);
    Text* t = Label(p, "Text", key, sizes::kSmallFont, {22, 0}, {110, 50}, colors::kText);
    t->bold = true;
    t->wrap = false;
    Mirrored(t->gameObject());
    // For callers that change the text later; the others leave the pointer out.
    if (textOut) *textOut = t;
    return p;
}

// Builds the template for one kind of row: first the card, record, name and score line that every
// kind has, then the part at the end side that differs. The kind is fixed here, so a song that
// changes state needs a row from another template.
GameObject* BuildRow(SongList::RowKind kind) {
    GameObject* root = Node(nullptr, "SongRow", {0.5f, 1}, {}, {kRowW, kRowH});
    // The pivot at the top edge lets a row be placed by where it starts, without counting in half
    // its height.
    RectOf(root)->pivot = {0.5f, 1};
    auto* bg = root->AddComponent<Image>();
    bg->sprite = "round row";
    bg->color = kind == SongList::PushRow ? colors::kPanelHeader : colors::kRow;
    auto* c = root->AddComponent<SongItemController>();
    // The whole card is a button. The smaller buttons on it are its children and lie in front, so
    // a press on one of them goes there.
    root->AddComponent<Button>()->onClick.AddListener([c] { c->ItemClick(); });

    // The record: a dark disc with a coloured label; Play / Pause sit on it.
    GameObject* holder = Mirrored(Node(root, "Record", {0, 0.5f}, {58, 0}, {84, 84}));
    GameObject* disk = Node(holder, "Disk", {0.5f, 0.5f}, {}, {84, 84});
    auto* di = disk->AddComponent<Image>();
    di->sprite = "circle";
    di->color = colors::kTabBar;
    di->raycastTarget = false;
    GameObject* label = Node(disk, "Label", {0.5f, 0.5f}, {}, {40, 40});
    auto* li = label->AddComponent<Image>();
    li->sprite = "circle";
    li->color = kind == SongList::LocalRow ? colors::kSecondary : colors::kAccent;
    li->raycastTarget = false;
    GameObject* loading = Node(disk, "Loading", {0.5f, 0.5f}, {}, {84, 84});
    auto* lo = loading->AddComponent<Image>();
    lo->icon = "refresh";
    lo->color = colors::kText;
    lo->raycastTarget = false;
    // Switched off until something has to load.
    loading->SetActive(false);
    // The controller gets the disc, not the holder. Play and Pause hang on the holder, so moving
    // or turning the disc leaves them upright and in place.
    c->diskAnim = disk;
    for (const char* name : {"Play", "Pause"}) {
        // Compared as std::string because two char pointers would compare by address. Each button
        // is invisible and as large as the record, so the whole disc can be pressed.
        Button* b = IconButton(holder, name, name == std::string("Play") ? "play" : "pause", {}, 84, Color(0, 0, 0, 0));
        if (GameObject* ic = b->gameObject()->Find("Icon")) RectOf(ic)->sizeDelta = {30, 30}; // on the record's label
        b->onClick.AddListener([c] { c->ItemPlaySong(); });
        // Play and Pause lie on the same spot and call the same method, so one of them has to be
        // off; a new row starts with Play.
        b->gameObject()->SetActive(name == std::string("Play"));
    }

    c->nameText = StartLabel(root, "Name", "", 32, {300, 18}, {330, 44}, colors::kText);
    c->nameText->bold = true;
    c->nameText->richText = false; // song names are shown as they are
    c->bestScoreText = StartLabel(root, "Best", "", 24, {300, -22}, {330, 34}, colors::kTextDim);

    switch (kind) {
        case SongList::OpenedRow: {
            GameObject* stars = Mirrored(Node(root, "Stars", {1, 0.5f}, {-100, 20}, {120, 34}));
            // Pointers to the controller's three fields, so the loop can fill each one as it
            // creates the star. The stars stand at -38, 0 and 38.
            GameObject** slots[] = {&c->star1, &c->star2, &c->star3};
            for (int i = 0; i < 3; ++i) {
                Image* s = Icon(stars, "Star" + std::to_string(i + 1), "star", {0.5f, 0.5f}, {-38.0f + 38.0f * i, 0}, 32,
                                colors::kAccent);
                *slots[i] = s->gameObject();
            }
            // The stars take the upper half of the end side (3 to 37 above the middle) and this
            // pill the lower half (4 to 40 below it).
            GameObject* rank = Mirrored(Node(root, "Rank", {1, 0.5f}, {-100, -22}, {120, 36}));
            auto* ri = rank->AddComponent<Image>();
            ri->sprite = "round pill";
            ri->color = colors::kTabBar;
            // A button of its own inside the row: pressing it opens the board and does not count
            // as a press on the song.
            rank->AddComponent<Button>()->onClick.AddListener([c] { c->ShowBoard(); });
            Icon(rank, "Icon", "trophy", {0, 0.5f}, {22, 0}, 24, colors::kAccent);
            Text* rt = Label(rank, "Text", "", 22, {14, 0}, {80, 32}, colors::kText);
            // Stands in until a rank is filled in.
            rt->text = "--";
            c->rankPanel = rank;
            break;
        }
        case SongList::LockedRow:
            // The price text is handed to the controller through the last argument, which is why
            // it can be used on the next line.
            Pill(root, "Price", "diamond", "", colors::kTabBar, &c->priceText);
            c->priceText->direction = TextDirection::LeftToRight;
            break;
        case SongList::VideoRow: Pill(root, "Video", "video", "WATCH_VIDEO", colors::kPrimary); break;
        case SongList::PushRow:
            Pill(root, "TryButton", "play", "FREE", colors::kPrimary);
            // Sits exactly where the TryButton pill is, so just one of them may be active at a
            // time.
            Pill(root, "VideoButton", "video", "WATCH_VIDEO", colors::kSecondary)->SetActive(false);
            // The score line is reused here for a translated message, so this kind keeps it
            // visible below.
            c->bestScoreText->gameObject()->AddComponent<LocalizedText>()->SetKey("PUSH_5");
            c->bestScoreText->color = colors::kAccent;
            break;
        case SongList::LocalRow: {
            Button* d = IconButton(root, "Details", "info", {-60, 0}, 70, colors::kSecondary, {1, 0.5f});
            Mirrored(d->gameObject());
            d->onClick.AddListener([c] { c->ShowDetails_Click(); });
            // Marks the row's song as one of the player's own files for the controller.
            c->local = true;
            break;
        }
        default: break;
    }
    // Locked and video rows have no use for the line under the name, so it is put away for them.
    if (kind != SongList::OpenedRow && kind != SongList::LocalRow && kind != SongList::PushRow)
        c->bestScoreText->gameObject()->SetActive(false);
    // A template stays hidden, so a row made from it must be switched on after its contents are
    // set.
    root->SetActive(false);
    return root;
}

// The index counts from 1, as in the object's name and the click handler, while the array counts
// from 0, hence the - 1 below. Only 1 to 3 are passed; 0 would wrap around to a huge array index.
void UploadButton(GameObject* content, SongList* list, int index, const std::string& icon, const std::string& key) {
    Button* b = ActionButton(content, "Button" + std::to_string(index), icon, key, {},
                             index == 3 ? ButtonStyle::Primary : ButtonStyle::Secondary, {kRowW, 96});
    auto* r = RectOf(b->gameObject());
    r->anchorMin = r->anchorMax = {0.5f, 1};
    // Anchored and pivoted at the top centre like the rows, so the list can stack buttons and rows
    // with the same arithmetic. No position is set here.
    r->pivot = {0.5f, 1};
    b->onClick.AddListener([list, index] { list->UploadButton_Click(index); });
    list->uploadButtons[static_cast<size_t>(index - 1)] = b->gameObject();
    b->gameObject()->SetActive(false);
}

} // namespace

// Creates the list in the given panel, with centerY counted from the panel's middle to the list's
// middle. Everything that scrolls goes under Content; the up button goes under the root, so it
// stays in place while the rows move.
SongList* BuildSongList(GameObject* panel, float centerY, float height) {
    GameObject* root = Node(panel, "SongList", {0.5f, 0.5f}, {0, centerY}, {720, height});
    auto* list = root->AddComponent<SongList>();
    GameObject* scroll = FillNode(root, "ScrollView");
    auto* hit = scroll->AddComponent<Image>(); // the whole view takes drags, also between rows
    hit->color = Color::clear();
    auto* sr = scroll->AddComponent<ScrollRect>();
    GameObject* content = Node(scroll, "Content", {0.5f, 1}, {}, {720, height});
    // With the pivot at the top, a taller content grows downwards and the first row keeps its
    // place.
    RectOf(content)->pivot = {0.5f, 1};
    sr->content = RectOf(content);
    list->scrollView = sr;
    list->container = RectOf(content);
    // The list stores names and not row objects, so nothing is built until it asks for a prefab.
    for (int k = 0; k < SongList::kRowKinds; ++k) list->rowPrefabs[static_cast<size_t>(k)] = kRowPrefab[k];
    // The layout's anchor: the social-login row's place, 10 below the top edge.
    GameObject* anchor = Node(content, "FacebookButton", {0.5f, 1}, {0, -10}, {kRowW, 96});
    list->facebookButton = anchor;
    UploadButton(content, list, 1, "music", "IMPORT_FREE");
    UploadButton(content, list, 2, "video", "IMPORT_VIDEO");
    UploadButton(content, list, 3, "diamond", ""); // the list writes its text: it carries the price
    GameObject* line = Node(content, "Line", {0.5f, 1}, {}, {kRowW - 40, 4});
    RectOf(line)->pivot = {0.5f, 1};
    // The separator: a thin rule in the middle of its 25 units.
    GameObject* rule = Node(line, "Rule", {0.5f, 1}, {0, -10}, {kRowW - 40, 3});
    auto* ri = rule->AddComponent<Image>();
    ri->color = colors::kTextDim.WithAlpha(0.4f);
    ri->raycastTarget = false;
    // Hides the thin rule too, as that is its child.
    line->SetActive(false);
    list->lineObj = line;
    Button* up = IconButton(root, "UpButton", "", {-56, 16}, 72, colors::kPrimary, {1, 0});
    // The anchor is the bottom right corner, and with the pivot on the lower edge the 16 is the
    // gap beneath the button. Half of its 72 taken from the 56 leaves 20 at the side.
    RectOf(up->gameObject())->pivot = {0.5f, 0};
    // An arrow up (no icon of the set points up): a bold glyph on the round button.
    Text* arrow = Label(up->gameObject(), "Arrow", "", 40, {0, 2}, {72, 72}, colors::kText);
    arrow->text = "\u2191";
    arrow->bold = true;
    arrow->richText = false;
    up->onClick.AddListener([list] { list->ScrollToTop(); });
    Mirrored(up->gameObject());
    // At the start the list is at its top, so there is nowhere to go back to.
    up->gameObject()->SetActive(false);
    list->upButton = up->gameObject();
    return list;
}

namespace {

// The details dialog of an imported song. The frame supplies the root and the window, AttachPopup
// adds the component, and the name and path stay blank for it to fill in.
GameObject* BuildSongDetails() {
    DialogFrame s = MakeDialogFrame("SongDetails", {600, 520});
    auto* p = AttachPopup<SongDetails>(s, PopupAnimation::SLIDEDOWN);
    p->moveY = 820;
    Title(s.window, "SONG_DETAILS", 190);
    GameObject* ic = Node(s.window, "Icon", {0.5f, 0.5f}, {0, 80}, {96, 96});
    auto* im = ic->AddComponent<Image>();
    im->icon = "music";
    im->color = colors::kAccent;
    im->raycastTarget = false;
    p->title = Label(s.window, "Name", "", 38, {0, -10}, {520, 60}, colors::kText);
    p->title->bold = true;
    p->title->richText = false;
    p->pathText = Label(s.window, "Path", "", 22, {0, -60}, {520, 40}, colors::kTextDim);
    p->pathText->richText = false;
    // A path keeps its order of folders in right to left languages, where it could otherwise be
    // shuffled around its slashes.
    p->pathText->direction = TextDirection::LeftToRight;
    ActionButton(s.window, "Remove", "close", "REMOVE_SONG", {0, -170}, ButtonStyle::Danger)->onClick.AddListener([p] {
        p->Remove();
    });
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

// The offer to unlock a pushed song. Its title is left to the component, since the text depends on
// the song.
GameObject* BuildUnlockPushSong() {
    DialogFrame s = MakeDialogFrame("UnlockPushSong", {600, 520});
    auto* p = AttachPopup<UnlockPushSong>(s, PopupAnimation::SLIDEDOWN);
    p->location = LOCATION_NAME::UNLOCK_PUSH_SONG;
    GameObject* ic = Node(s.window, "Icon", {0.5f, 0.5f}, {0, 150}, {110, 110});
    auto* im = ic->AddComponent<Image>();
    im->icon = "unlock";
    im->color = colors::kAccent;
    im->raycastTarget = false;
    p->title = Label(s.window, "Title", "", sizes::kBodyFont, {0, 20}, {520, 120}, colors::kText);
    p->title->bold = true;
    ActionButton(s.window, "Unlock", "video", "WATCH_VIDEO", {0, -110})->onClick.AddListener([p] { p->Unlock_Click(); });
    ActionButton(s.window, "Cancel", "", "NO_THANKS", {0, -205}, ButtonStyle::Plain, {sizes::kButtonW, 76})
        ->onClick.AddListener([p] { p->Cancel(); });
    // The cross does the same as the refusing button, so leaving by either one runs through
    // Cancel. A plain Close here would skip what Cancel does.
    CloseButton(s.window)->onClick.AddListener([p] { p->Cancel(); });
    return s.root;
}

// One builder for both rows of the file selector, so that they share size and title place. They
// differ in colour and icon, and a folder row also gets a button that adds the folder.
GameObject* BuildSelectorRow(FileSelectorItem::ITEM_TYPE type) {
    GameObject* root =
        Node(nullptr, type == FileSelectorItem::ITEM_TYPE::FILE ? "FileRow" : "FolderRow", {0.5f, 1}, {}, {600, 90});
    RectOf(root)->pivot = {0.5f, 1};
    auto* bg = root->AddComponent<Image>();
    bg->sprite = "round row";
    bg->color = type == FileSelectorItem::ITEM_TYPE::FILE ? colors::kRow : colors::kPanelHeader;
    auto* item = root->AddComponent<FileSelectorItem>();
    root->AddComponent<Button>()->onClick.AddListener([item] { item->Item_Click(); });
    Icon(root, "Icon", type == FileSelectorItem::ITEM_TYPE::FILE ? "music" : "home", {0, 0.5f}, {48, 0}, 44,
         type == FileSelectorItem::ITEM_TYPE::FILE ? colors::kAccent : colors::kTextDim);
    item->title = StartLabel(root, "Title", "", 30, {330, 0}, {440, 60}, colors::kText);
    item->title->richText = false;
    if (type == FileSelectorItem::ITEM_TYPE::FOLDER) {
        Button* add = ActionButton(root, "Add", "check", "", {-60, 0}, ButtonStyle::Primary, {100, 64});
        auto* r = RectOf(add->gameObject());
        r->anchorMin = r->anchorMax = {1, 0.5f};
        add->gameObject()->Find("Text")->GetComponent<Text>()->text = "+";
        Mirrored(add->gameObject());
        // Pressing the row itself calls Item_Click, while this button has its own handler, so
        // adding a folder and pressing its row stay separate actions.
        add->onClick.AddListener([item] { item->Folder_Add(); });
        // Off by default, so it shows on the folder rows for which it is switched on.
        add->gameObject()->SetActive(false);
    }
    root->SetActive(false);
    return root;
}

// The browser for picking a song file: a window with a scroll view, an up button and a
// confirmation sheet that is kept hidden. The rows are not made here; the component gets the names
// of their prefabs.
GameObject* BuildFileSelector() {
    DialogFrame s = MakeDialogFrame("FileSelector", {660, 1080});
    auto* p = AttachPopup<FileSelector>(s, PopupAnimation::SLIDEDOWN);
    p->location = LOCATION_NAME::SELECT_LOCALSONG;
    // Both names must match the ones registered at the end, or the selector finds no rows to
    // create.
    p->itemFile = "Prefabs/FileSelectorItem/File";
    p->itemFolder = "Prefabs/FileSelectorItem/Folder";
    Title(s.window, "SELECT_SONG_FILE", 470, 420);
    Button* up = IconButton(s.window, "UpButton", "back", {60, -70}, 80, colors::kSecondary, {0, 1});
    Mirrored(up->gameObject());
    up->onClick.AddListener([p] { p->Up_Click(); });
    p->upButton = up->gameObject();
    // In a window 1080 high this reaches from 420 down to -520, which leaves 120 at the top for
    // the title and the up button and 20 at the bottom.
    GameObject* scroll = Node(s.window, "ScrollView", {0.5f, 0.5f}, {0, -50}, {620, 940});
    auto* hit = scroll->AddComponent<Image>();
    // Invisible, but it lets a drag start anywhere in the view, also where there is no row.
    hit->color = Color::clear();
    auto* sr = scroll->AddComponent<ScrollRect>();
    GameObject* content = Node(scroll, "Content", {0.5f, 1}, {}, {620, 940});
    RectOf(content)->pivot = {0.5f, 1};
    sr->content = RectOf(content);
    p->scrollView = sr;
    p->container = RectOf(content);
    p->rowOrigin = {0, -108}; // a folder screen's first row; the roots screen's sits 98 higher
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    // The confirmation covers the list: the message and its two buttons.
    GameObject* confirm = FillNode(s.window, "Confirm");
    // Being the last child of the window it is drawn over the list, and its card takes the
    // touches, so no row can be pressed while the question is open.
    auto* ci = confirm->AddComponent<Image>();
    ci->sprite = "card";
    ci->color = colors::kPanel;
    Text* msg = Label(confirm, "Text", "", sizes::kBodyFont, {0, 80}, {560, 260}, colors::kText);
    msg->lineSpacing = 1.2f;
    GameObject* buttons = Node(confirm, "Buttons", {0.5f, 0.5f}, {0, -140}, {600, 110});
    // Centres at -145 and 145 with a width of 270 leave 20 between the buttons. Each is mirrored,
    // so they trade places in right to left languages.
    Button* yes = ActionButton(buttons, "Yes", "check", "YES", {-145, 0}, ButtonStyle::Primary, {270, sizes::kButtonH});
    yes->onClick.AddListener([p] { p->Confirm_Yes(); });
    Button* no = ActionButton(buttons, "No", "", "NO", {145, 0}, ButtonStyle::Secondary, {270, sizes::kButtonH});
    no->onClick.AddListener([p] { p->Confirm_No(); });
    Mirrored(yes->gameObject());
    Mirrored(no->gameObject());
    confirm->SetActive(false);
    p->confirmObj = confirm;
    return s.root;
}

} // namespace

// Registers every factory of the list. Each runs once per request and returns a fresh object, so
// the prefabs share no state.
void RegisterSongListPrefabs() {
    for (int k = 0; k < SongList::kRowKinds; ++k) {
        const auto kind = static_cast<SongList::RowKind>(k);
        // The kind is captured by value, because the loop's variable is gone by the time the
        // factory runs.
        Prefabs::Register(kRowPrefab[k], [kind] { return BuildRow(kind); });
    }
    Prefabs::Register("Prefabs/FileSelectorItem/File", [] { return BuildSelectorRow(FileSelectorItem::ITEM_TYPE::FILE); });
    Prefabs::Register("Prefabs/FileSelectorItem/Folder", [] { return BuildSelectorRow(FileSelectorItem::ITEM_TYPE::FOLDER); });
    Prefabs::Register("Prefabs/SongDetails", BuildSongDetails);
    Prefabs::Register("Prefabs/UnlockPushSong", BuildUnlockPushSong);
    Prefabs::Register("Prefabs/FileSelector", BuildFileSelector);
}

// The dialogs' names without their "Prefabs/" prefix; each must have its registration above. The
// list is built at the first call and lasts to the end of the program, so the reference may be
// kept.
const std::vector<std::string>& SongListDialogNames() {
    static const std::vector<std::string> names = {"SongDetails", "FileSelector", "UnlockPushSong"};
    return names;
}

} // namespace pj
