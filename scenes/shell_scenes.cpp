// Loading and home scene builders, the fader's views and the theme disks.
#include "scenes/shell_scenes.h"

#include "audio/ground_music.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "scenes/challenge_screens.h"
#include "scenes/economy_scenes.h"
#include "scenes/popups.h"
#include "scenes/shell_values.h"
#include "scenes/social_scenes.h"
#include "scenes/song_list_scene.h"
#include "scenes/ui_kit.h"
#include "shell/home_manager.h"
#include "shell/loading_screen.h"
#include "shell/rtl_mirror.h"
#include "shell/scene_fader.h"
#include "shell/setting_list.h"
#include "shell/top_bar.h"
#include "shell/util.h"

namespace pj {

namespace {

using namespace ui;

// Builds the shell's scenes as trees of UI nodes and hands each scene's component the pointers it
// works with. RegisterShellScenes comes first: it copies the shell values to their users and
// registers one builder per scene, which SceneManager runs later, when that scene is loaded. A
// builder creates a canvas, adds the scene's component, fills that component's fields as the nodes
// appear, and wires buttons with lambdas that capture the component pointer. Siblings are drawn in
// the order they are created, so that order is part of the layout. BuildFaderView stands apart: it
// fills in a SceneFader that exists already.
void BuildLoading(const ShellValues& v) {
    GameObject* canvas = CanvasRoot("LoadingCanvas", 0);
    Backdrop(canvas);
    auto* screen = canvas->AddComponent<LoadingScreen>();
    screen->minLoadingTime = v.minLoadingTime;
    // Title and bar where the boot splash has them, so the splash fades into this screen.
    GameObject* ball = Node(canvas, "Ball", {0.5f, 0.5f}, {0, 250}, {130, 130});
    auto* disc = ball->AddComponent<Image>();
    disc->sprite = "circle";
    disc->color = colors::kAccent;
    // Decoration gives up touches, so that whatever lies beneath it can still be hit. The same
    // switch recurs on the icons, discs and backgrounds below.
    disc->raycastTarget = false;
    Text* name = Label(canvas, "Name", "", 96, {0, 90}, {640, 140}, colors::kText);
    name->text = "Pondjump"; // the game's name reads the same in every language
    name->bold = true;
    name->richText = false;
    GameObject* bar = Node(canvas, "Spinner", {0.5f, 0.5f}, {0, -40}, {260, 8});
    auto* track = bar->AddComponent<Image>();
    track->color = Color(1, 1, 1, 0.18f);
    // The fill has the full size of its track. Progress shows through the Filled image type, which
    // draws a part of the picture, so the node itself keeps its 260 units.
    GameObject* fill = Node(bar, "Fill", {0.5f, 0.5f}, {}, {260, 8});
    screen->spinner = fill->AddComponent<Image>();
    screen->spinner->type = ImageType::Filled;
    screen->spinner->color = colors::kPrimary;
    Label(canvas, "Caption", "LOADING", sizes::kBodyFont, {0, -110}, {500, 60}, colors::kTextDim);
}

// One unwrapped line in the small font. The caller gets the Text back and may change it further,
// as the tab bar does when it lowers the font size to 22.
Text* SmallLabel(GameObject* parent, const std::string& name, const std::string& key, Vector2 pos, Vector2 size) {
    Text* t = Label(parent, name, key, sizes::kSmallFont, pos, size, colors::kTextDim);
    t->wrap = false;
    return t;
}

// Creates the strip along the top edge. Positions count from the anchor to the node's centre, so y
// -70 with a height of 140 covers exactly the first 140 units. The buttons reach TopBar through
// the captured tb, which lives on the strip itself and so lasts as long as they do.
void BuildTopBar(GameObject* canvas) {
    GameObject* top = Node(canvas, "TopBar", {0.5f, 1}, {0, -70}, {720, 140});
    auto* tb = top->AddComponent<TopBar>();
    Button* board = IconButton(top, "LeaderBoard", "trophy", {70, 0}, 84, colors::kSecondary, {0, 0.5f});
    board->onClick.AddListener([tb] { tb->ShowLeaderBoard(); });
    board->gameObject()->AddComponent<RtlMirror>();
    // The centres sit at 70 and 170 from the left edge and each button is 84 wide, which leaves 16
    // units between the two.
    Button* video = IconButton(top, "FreeVideo", "video", {170, 0}, 84, colors::kSecondary, {0, 0.5f});
    video->onClick.AddListener([tb] { tb->ShowFreeVideo(); });
    video->gameObject()->AddComponent<RtlMirror>();
    AddHourlyShake(video->gameObject());
    GameObject* dia = Node(top, "Diamonds", {1, 0.5f}, {-150, 0}, {240, 80});
    auto* pill = dia->AddComponent<Image>();
    pill->sprite = "round pill";
    pill->color = colors::kTabBar;
    tb->diamondContainer = dia;
    GameObject* gem = Node(dia, "Icon", {0, 0.5f}, {40, 0}, {44, 44});
    auto* gi = gem->AddComponent<Image>();
    gi->icon = "diamond";
    gi->color = Color::FromBytes(0x6F, 0xD8, 0xFF);
    gi->raycastTarget = false;
    tb->diamiondText = Label(dia, "Count", "", 38, {10, 0}, {120, 64}, colors::kText);
    tb->diamiondText->bold = true;
    tb->diamiondText->text = "0";
    // Numbers keep their left to right order even when the interface runs the other way.
    tb->diamiondText->direction = TextDirection::LeftToRight;
    IconButton(dia, "Shop", "shop", {-36, 0}, 64, colors::kPrimary, {1, 0.5f})->onClick.AddListener([tb] { tb->ShowShop(); });
    tb->diamondPlusText = Label(dia, "Plus", "", 34, {0, -70}, {200, 50}, colors::kAccent);
    tb->diamondPlusText->direction = TextDirection::LeftToRight;
    // Starts hidden under the pill; TopBar holds the pointer it needs to show it.
    tb->diamondPlusText->gameObject()->SetActive(false);
    // One mirror on the container is enough to move the whole group to the other side, because the
    // gem, the count, the shop button and the plus text are its children.
    dia->AddComponent<RtlMirror>();
}

// Builds the settings tab and returns it switched off, for BuildHome to store as its last panel.
// SettingList receives just the parts that change (the two switches and three value texts); the
// rows' buttons call back into it.
GameObject* BuildSettings(GameObject* panels) {
    GameObject* p = FillNode(panels, "Settings");
    auto* list = p->AddComponent<SettingList>();
    Title(p, "SETTINGS", 420);
    GameObject* scroll = FillNode(p, "ScrollView");
    // Against stretched anchors a negative size means smaller than the parent: the view is 160
    // shorter than the panel. Shifting it down by 80, half of that, takes the whole 160 off the
    // top, where the title is, and keeps the bottom edges level.
    RectOf(scroll)->sizeDelta = {0, -160};
    RectOf(scroll)->anchoredPosition = {0, -80};
    // The last argument is the row's slot, counted from 0 and spaced 124 apart: Music is at -70,
    // Language (slot 2) at -318 and Version (slot 5) at -690. A new row needs a free slot or it
    // lands on another one.
    auto row = [&](const char* name, const char* icon, const char* key, int i) {
        return ListRow(scroll, name, icon, key, -70.0f - 124.0f * static_cast<float>(i));
    };
    Row music = row("Music", "music", "MUSIC", 0);
    Toggle mt = ToggleSwitch(music.root, "Toggle");
    list->music = {mt.image, mt.off, mt.text};
    // The switch shows the state in this row, so the row's own value text is put away. The sound
    // row does the same.
    music.value->gameObject()->SetActive(false);
    music.button->onClick.AddListener([list] { list->MusicToggle(); });
    Row sound = row("Sound", "sound", "SOUND", 1);
    Toggle st = ToggleSwitch(sound.root, "Toggle");
    list->sound = {st.image, st.off, st.text};
    sound.value->gameObject()->SetActive(false);
    sound.button->onClick.AddListener([list] { list->SoundToggle(); });
    Row lang = row("Language", "language", "LANGUAGE", 2);
    // Language names are shown literally, with no markup read into them.
    lang.value->richText = false;
    list->languageText = lang.value;
    lang.button->onClick.AddListener([list] { list->Language(); });
    Row offset = row("AudioOffset", "timer", "AUDIO_OFFSET", 3);
    list->offsetText = offset.value;
    offset.value->direction = TextDirection::LeftToRight;
    offset.button->onClick.AddListener([list] { list->Calibrate(); });
    Row credit = row("Credit", "info", "CREDIT", 4);
    credit.value->gameObject()->SetActive(false);
    credit.button->onClick.AddListener([list] { list->Credit(); });
    Row version = row("Version", "check", "VERSION", 5);
    version.value->direction = TextDirection::LeftToRight;
    list->versionText = version.value;
    // This row only informs: it has no listener, and switching off interaction keeps it from
    // answering a press.
    version.button->interactable = false;
    p->SetActive(false);
    return p;
}

// Assembles the home scene from back to front: two backgrounds, the five tab panels, then the top
// bar and the tab bar over them. HomeManager is added first because nearly everything after it
// either stores a pointer in it or captures it in a listener.
void BuildHome(const ShellValues& v, const std::string& assetsFolder) {
    GameObject* canvas = CanvasRoot("HomeCanvas", 0);
    auto* home = canvas->AddComponent<HomeManager>();
    home->bgs = v.tabBackgrounds;
    GameObject* b1 = FillNode(canvas, "Bg1");
    home->bg1 = b1->AddComponent<Image>();
    // Tab 0 is the one shown at the start, so its background goes on the first layer. The array
    // has a fixed size of five, so index 0 exists whatever the file held.
    home->bg1->sprite = v.tabBackgrounds[0];
    home->bg1->raycastTarget = false;
    GameObject* b2 = FillNode(canvas, "Bg2");
    home->bg2 = b2->AddComponent<Image>();
    home->bg2->raycastTarget = false;
    // The second layer starts hidden and without a sprite, leaving the first one visible.
    b2->SetActive(false);
    auto* music = canvas->AddComponent<GroundMusic>();
    music->audioSource = canvas->AddComponent<AudioSource>();

    // The area between the two bars. On a canvas 1280 units high, the 140 of the top bar and the
    // 150 of the tab bar leave 990, and the centre moves up by 5 because the lower bar is 10
    // taller.
    GameObject* panels = Node(canvas, "Panels", {0.5f, 0.5f}, {0, 5}, {720, 990});
    // Tab 0: the current song on top (its disk, name and Play), the song list below it. The
    // header is drawn after the list and is opaque, so rows scrolling past stay under it.
    GameObject* main = FillNode(panels, "HomePanel");
    // The profile strip takes the top kProfile pixels; the header and the list sit below it.
    constexpr float kProfile = 80;
    // With kProfile at 80 the centre is -165 and the height 660, so the list runs from 165 down to
    // -495 around the panel's middle. The header ends 330 below the top of a 990 high panel, which
    // is that same 165; changing the header's height means changing both numbers here.
    BuildSongList(main, -125 - kProfile / 2, 740 - kProfile); // centre and height: from under the header to the tab bar
    GameObject* header = Node(main, "Header", {0.5f, 1}, {0, -125 - kProfile}, {700, 250});
    auto* headerIm = header->AddComponent<Image>();
    headerIm->sprite = "card";
    headerIm->color = colors::kPanel;
    // The disk, the texts and Play are children of the panel, not of the header, so their offsets
    // count from the panel's top and carry kProfile too. Being created after the header, they are
    // drawn on its card.
    GameObject* disk = Node(main, "ThemeDisk", {0.5f, 1}, {-265, -90 - kProfile}, {150, 150});
    home->themeDisk = disk->AddComponent<Image>();
    home->themeDisk->sprite = "circle";
    home->themeDisk->raycastTarget = false;
    disk->AddComponent<RtlMirror>();
    // The inner disc (84) and the hole (20) are centred on the 150 disk, so the outer colour
    // remains as a ring 33 wide.
    GameObject* inner = Node(disk, "Inner", {0.5f, 0.5f}, {}, {84, 84});
    home->themeDiskInner = inner->AddComponent<Image>();
    home->themeDiskInner->sprite = "circle";
    home->themeDiskInner->raycastTarget = false;
    GameObject* hole = Node(disk, "Hole", {0.5f, 0.5f}, {}, {20, 20});
    auto* holeIm = hole->AddComponent<Image>();
    holeIm->sprite = "circle";
    holeIm->color = colors::kTabBar;
    holeIm->raycastTarget = false;
    Text* now = Label(main, "NowPlaying", "NOW_PLAYING", sizes::kSmallFont, {-15, -45 - kProfile}, {330, 40}, colors::kTextDim,
                      {0.5f, 1});
    now->wrap = false;
    // Both texts are 330 wide around -15, from -180 to 150. That is the gap between the disk,
    // which ends at -190, and the Play button, which starts at 170.
    home->songName = Label(main, "SongName", "", 40, {-15, -95 - kProfile}, {330, 60}, colors::kText, {0.5f, 1});
    home->songName->bold = true;
    // A song name can hold any characters, so it is not read as markup.
    home->songName->richText = false;
    home->songName->wrap = false;
    Button* play = ActionButton(main, "Play", "play", "PLAY", {0, 0}, ButtonStyle::Primary, {170, 100});
    RectOf(play->gameObject())->anchorMin = RectOf(play->gameObject())->anchorMax = {1, 1};
    // Set again after the anchors moved to the top right corner: the offset now counts from there.
    // At 170 wide, a centre 105 from the edge leaves a margin of 20.
    RectOf(play->gameObject())->anchoredPosition = {-105, -90 - kProfile};
    play->gameObject()->AddComponent<RtlMirror>();
    play->onClick.AddListener([home] { home->Play(); });
    // A long word for Play ("プレイ", ...) shrinks rather than ends in an ellipsis.
    if (GameObject* label = play->gameObject()->Find("Text"))
        if (auto* t = label->GetComponent<Text>()) {
            t->overflow = TextOverflow::ShrinkToFit;
            // The floor for the shrinking, so that a very long word does not become unreadably
            // small.
            t->minFontSize = 14;
        }
    const char* extras[][2] = {{"Tips", "info"}, {"DailyGift", "gift"}, {"Event", "star"}};
    // The index picks both the table entry and the listener below, so the two must keep the same
    // order. The centres fall at -95, -5 and 85.
    for (int i = 0; i < 3; ++i) {
        Button* b = IconButton(main, extras[i][0], extras[i][1], {-95.0f + 90.0f * i, -200 - kProfile}, 64, colors::kSecondary,
                               {0.5f, 1});
        if (i == 0) b->onClick.AddListener([home] { home->ShowTips(1); });
        if (i == 1) b->onClick.AddListener([home] { home->ShowDailyGift(); });
        if (i == 2) b->onClick.AddListener([home] { home->Event_Click(); });
    }
    BuildProfilePanel(main);
    // The slot is the tab's number, the same one used by the table of tabs, the switch on the
    // buttons and the backgrounds. Moving a tab means moving it in all of them.
    home->panels[0] = main;
    home->panels[1] = BuildBallListTab(panels, *home, assetsFolder);
    home->panels[2] = BuildThemeListTab(panels, assetsFolder);
    home->panels[3] = BuildAchievementsTab(panels);
    home->panels[4] = BuildSettings(panels);

    BuildTopBar(canvas);

    // The tab bar; each button's first child is its highlight.
    GameObject* bar = Node(canvas, "TabBar", {0.5f, 0}, {0, 75}, {720, 150});
    auto* barIm = bar->AddComponent<Image>();
    barIm->color = colors::kTabBar;
    struct TabInfo {
        const char* name;
        const char* icon;
        const char* key;
    };
    // The loop below runs to HomeManager::kTabs, not to the length of this table, so the table
    // needs at least that many entries or the loop reads past its end.
    const TabInfo tabs[] = {{"TabHome", "home", "SONGS"},
                            {"TabBalls", "ball", "BALLS"},
                            {"TabThemes", "palette", "THEMES"},
                            {"TabChallenges", "trophy", "CHALLENGES"},
                            {"TabSettings", "settings", "SETTINGS"}};
    for (int i = 0; i < HomeManager::kTabs; ++i) {
        // Five steps of 144 fill the 720 wide bar: the centres are -288, -144, 0, 144 and 288,
        // with 4 units between neighbours.
        GameObject* b = Node(bar, tabs[i].name, {0.5f, 0.5f}, {-288.0f + 144.0f * static_cast<float>(i), 0}, {140, 140});
        auto* hit = b->AddComponent<Image>();
        // An invisible image that gives the button its full 140 x 140 touch area; the highlight
        // and the icon take no touches themselves.
        hit->color = Color::clear();
        auto* button = b->AddComponent<Button>();
        // Has to be created before the icon and the label, both to stay the first child and to be
        // drawn behind them.
        GameObject* hl = Node(b, "Highlight", {0.5f, 0.5f}, {}, {128, 128});
        auto* hlIm = hl->AddComponent<Image>();
        hlIm->sprite = "round tab";
        hlIm->color = colors::kPrimary.WithAlpha(0.28f);
        hlIm->raycastTarget = false;
        // Lit for tab 0 alone, matching the panel that is active at the start.
        hl->SetActive(i == 0);
        GameObject* ic = Node(b, "Icon", {0.5f, 0.5f}, {0, 18}, {56, 56});
        auto* im = ic->AddComponent<Image>();
        im->icon = tabs[i].icon;
        im->color = colors::kText;
        im->raycastTarget = false;
        Text* label = SmallLabel(b, "Text", tabs[i].key, {0, -40}, {136, 40});
        label->fontSize = 22;
        label->minFontSize = 14;
        home->tabButtons[static_cast<size_t>(i)] = b;
        switch (i) {
            case 0: button->onClick.AddListener([home] { home->ShowHome_Click(); }); break;
            case 1: button->onClick.AddListener([home] { home->ShowBallList(); }); break;
            case 2: button->onClick.AddListener([home] { home->ShowThemeList(); }); break;
            case 3: button->onClick.AddListener([home] { home->ShowAchievement(); }); break;
            // Covers the settings tab, index 4. A sixth tab without its own case would open the
            // settings too.
            default: button->onClick.AddListener([home] { home->ShowSettings(); }); break;
        }
        b->AddComponent<RtlMirror>(); // the tabs read from the start side too
        // The challenges tab alone carries a badge, a small dot up and to the right of its icon.
        if (i == 3) {
            GameObject* badge = Node(b, "Badge", {0.5f, 0.5f}, {30, 44}, {22, 22});
            auto* bi = badge->AddComponent<Image>();
            bi->sprite = "circle";
            bi->color = colors::kDanger;
            bi->raycastTarget = false;
            home->achievementBadge = badge;
        }
    }
}

} // namespace

// Creates the fader's canvas under the fader's own object, so it lives and dies with that object
// and not with a scene's canvas. Everything the fader animates is handed over through its fields,
// and all of it is left switched off.
void BuildFaderView(SceneFader& fader, const std::string& assetsFolder) {
    // A reference into the cache of ShellValues, which stays valid for the rest of the run.
    const ShellValues& v = ShellValues::Get(assetsFolder);
    fader.curve = v.fadeCurve;
    fader.loadSongTime = v.loadSongTime;
    GameObject* canvas = GameObject::Create("FaderCanvas", &fader.gameObject()->transform);
    // The loading and home canvases use order 0, so 100 puts the fader in front of both.
    canvas->AddComponent<Canvas>()->sortingOrder = 100;
    canvas->AddComponent<RectTransform>()->Stretch();
    fader.canvas = canvas;
    GameObject* img = FillNode(canvas, "Img");
    fader.img = img->AddComponent<Image>();
    fader.img->color = Color::FromBytes(0x0E, 0x10, 0x22, 0); // blocks every touch while shown
    GameObject* caption = Node(canvas, "Caption", {0.5f, 0.5f}, {0, -40}, {600, 70});
    Label(caption, "Text", "LOADING", sizes::kBodyFont, {}, {600, 70}, colors::kText);
    fader.caption = caption;
    GameObject* bar = Node(canvas, "LoadingBar", {0.5f, 0}, {0, 230}, {560, 120});
    auto* card = bar->AddComponent<Image>();
    card->sprite = "card";
    card->color = colors::kPanel;
    Label(bar, "Title", "DOWNLOADING", sizes::kSmallFont, {0, 28}, {520, 44}, colors::kTextDim);
    // Shifted left by 40 to make room for the number: the track ends at 170, exactly where the
    // percent label (centre 220, width 100) begins.
    GameObject* track = Node(bar, "Track", {0.5f, 0.5f}, {-40, -24}, {420, 22});
    auto* tr = track->AddComponent<Image>();
    tr->sprite = "round bar";
    tr->color = colors::kRow;
    GameObject* fill = Node(track, "Fill", {0.5f, 0.5f}, {}, {420, 22});
    fader.loadingBarFill = fill->AddComponent<Image>();
    fader.loadingBarFill->sprite = "round bar";
    fader.loadingBarFill->type = ImageType::Filled;
    // Empty until progress is written, so the bar does not flash full when it first appears.
    fader.loadingBarFill->fillAmount = 0;
    fader.loadingBarFill->color = colors::kPrimary;
    fader.percent = Label(bar, "Percent", "", sizes::kSmallFont, {220, -24}, {100, 44}, colors::kText);
    fader.percent->direction = TextDirection::LeftToRight;
    fader.loadingBar = bar;
    // Created last, so this transparent sheet lies over the image, the caption and the bar.
    GameObject* overlay = FillNode(canvas, "Overlay");
    overlay->AddComponent<Image>()->color = Color::clear();
    fader.overlay = overlay;
    // These three are switched off one by one, besides the canvas as a whole, so turning the
    // canvas on brings up the plain image and each extra has to be asked for.
    caption->SetActive(false);
    bar->SetActive(false);
    overlay->SetActive(false);
    canvas->SetActive(false);
}

// Has to run before the first scene is loaded, since the scene names mean nothing to SceneManager
// until then.
void RegisterShellScenes(const std::string& assetsFolder) {
    const ShellValues& v = ShellValues::Get(assetsFolder);
    Util::packageId = v.packageId;
    Util::storeHost = v.storeHost;
    Util::leaderboardId = v.leaderboardId;
    // Disks are found by theme number: the first pair in the file becomes "ThemeDisk/0". With the
    // built-in values the list is empty and no disk is registered.
    for (size_t i = 0; i < v.themeDisks.size(); ++i) {
        auto look = std::make_shared<ThemeDiskLook>();
        look->outer = v.themeDisks[i][0];
        look->inner = v.themeDisks[i][1];
        Resources::Register<ThemeDiskLook>("ThemeDisk/" + std::to_string(i), look);
    }
    RegisterPopups();
    RegisterChallengeScreens(assetsFolder);
    // The folder is captured by value because the builder runs long after this call has returned.
    // Get answers from its cache, so loading the scene again does not read the file again.
    SceneManager::Register("Loading", [assetsFolder] { BuildLoading(ShellValues::Get(assetsFolder)); });
    SceneManager::Register("Home", [assetsFolder] { BuildHome(ShellValues::Get(assetsFolder), assetsFolder); });
}

} // namespace pj
