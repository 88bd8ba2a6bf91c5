// Economy builders: ball tab, theme tab, daily gift, shop, free gifts.
#include "scenes/economy_scenes.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "data/localization_manager.h"
#include "economy/daily_gift.h"
#include "economy/diamond_wallet.h"
#include "economy/free_video.h"
#include "economy/shop.h"
#include "economy/ui_ball_list.h"
#include "economy/ui_theme_list.h"
#include "economy/zibbet_list_controller.h"
#include "engine/game_object.h"
#include "engine/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "scenes/ball_catalogue.h"
#include "scenes/ball_characters.h"
#include "scenes/scene_values.h"
#include "scenes/dialog_frame.h"
#include "scenes/ui_kit.h"
#include "shell/home_manager.h"
#include "shell/rtl_mirror.h"
#include "tuning/remote_variables.h"

namespace pj {

namespace {

using namespace ui;

// The ball tab shows the carousel through its backdrop: the camera clears to this colour.
constexpr Color kBallTabColor = Color::FromBytes(0x1D, 0x2B, 0x45);
// One amount for each step before the last. The last step shows the new ball and must not index
// this array, so its length has to stay DailyGift::kSteps - 1.
const int kDailyDiamonds[] = {10, 20, 30, 50};

std::string Hex(Color c) {
    auto b = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

// Puts arg in place of the first "{0}" only; a translation without the mark is returned unchanged.
// For example, "Day {0}" with "3" becomes "Day 3".
std::string Format(const std::string& key, const std::string& arg) {
    std::string s = LocalizationManager::Text(key);
    if (size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

// A picture for show only: with raycastTarget off, a tap on it goes on to the button or card it
// decorates.
Image* Picture(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, Color color,
               const std::string& sprite = "", const std::string& icon = "") {
    GameObject* o = Node(parent, name, {0.5f, 0.5f}, pos, size);
    auto* im = o->AddComponent<Image>();
    im->color = color;
    im->sprite = sprite;
    im->icon = icon;
    im->raycastTarget = false;
    return im;
}

// --- Daily gift ---

GameObject* BuildDailyGift() {
    // Lays out one tile per step and hands the tiles, the glow, the countdown and the claim button
    // to DailyGift, which holds plain pointers to them. Later steps are found by position in
    // p->days, so the tiles must be stored in day order.
    DialogFrame s = MakeDialogFrame("DailyGift", {660, 940});
    auto* p = AttachPopup<DailyGift>(s);
    Title(s.window, "DAILY_GIFT", 400);
    // Three tiles above and two below, centred. The loop reads one place per step, so a larger
    // DailyGift::kSteps needs more places here. Tiles are 190 wide and 205 apart in the upper row,
    // which leaves a gap of 15.
    const Vector2 places[] = {{-205, 200}, {0, 200}, {205, 200}, {-105, -60}, {105, -60}};
    for (int i = 0; i < DailyGift::kSteps; ++i) {
        const bool last = i == DailyGift::kSteps - 1;
        Image* tile = Panel(s.window, "Day" + std::to_string(i + 1), places[i], {190, 240}, colors::kRow);
        tile->raycastTarget = false;
        GameObject* t = tile->gameObject();
        t->AddComponent<RtlMirror>(); // day 1 at the reading start
        Text* day = Label(t, "Label", "", sizes::kSmallFont, {0, 88}, {170, 44}, colors::kTextDim);
        day->text = Format("DAY_X", std::to_string(i + 1));
        day->wrap = false;
        Picture(t, "Image", {0, 10}, {96, 96}, last ? colors::kAccent : Color::FromBytes(0x6F, 0xD8, 0xFF), "",
                last ? "gift" : "diamond");
        Text* amount = Label(t, "diamond", "", 38, {0, -76}, {170, 56}, colors::kText);
        amount->bold = true;
        amount->direction = TextDirection::LeftToRight;
        amount->text = last ? "?" : std::to_string(kDailyDiamonds[i]);
        // The caption made next takes the same spot at y -76, so the amount label of the last tile
        // is hidden to keep the two from overlapping.
        if (last) amount->gameObject()->SetActive(false);
        if (last) {
            Text* ball = Label(t, "Ball", "NEW_BALL", sizes::kSmallFont, {0, -76}, {170, 50}, colors::kAccent);
            ball->wrap = false;
        }
        Image* check = Picture(t, "Received", {56, -22}, {56, 56}, colors::kPrimary, "", "check");
        check->gameObject()->SetActive(false);
        p->days[static_cast<size_t>(i)] = t;
    }
    // Larger than a tile by 8 on each side (206 by 256 against 190 by 240), so it shows as a
    // border around the tile it is placed on. It is made after the tiles and is translucent, so a
    // tile under it stays readable.
    Image* glow = Picture(s.window, "DiamonEffect", {}, {206, 256}, colors::kAccent.WithAlpha(0.35f), "round button");
    glow->gameObject()->SetActive(false);
    p->diamonEffect = glow->gameObject();
    // Kept as a callback because the preview is made later, under the parent that the caller
    // passes; nothing is built here.
    p->ballPreview = [](Transform* parent) {
        GameObject* o = Node(parent->gameObject(), "BallPreview", {0.5f, 0.5f}, {0, 22}, {112, 112});
        auto* im = o->AddComponent<Image>();
        im->raycastTarget = false;
        Picture(o, "Shine", {}, {150, 150}, colors::kAccent.WithAlpha(0.0f), "circle");
        return o;
    };
    Text* count = Label(s.window, "CountDown", "", 44, {0, -260}, {400, 64}, colors::kAccent);
    count->direction = TextDirection::LeftToRight;
    count->bold = true;
    // A child of the countdown text, so the caption and the time appear and disappear together.
    Label(count->gameObject(), "NextGiftIn", "NEXT_GIFT_IN", sizes::kSmallFont, {0, 52}, {500, 44}, colors::kTextDim);
    count->gameObject()->SetActive(false);
    p->countDownText = count;
    // Claim and Close are both placed at the centre of this node, so just one may be active at a
    // time. Claim is the one shown at the start.
    GameObject* buttons = Node(s.window, "Buttons", {0.5f, 0.5f}, {0, -370}, {600, 110});
    Button* claim = ActionButton(buttons, "Claim", "gift", "CLAIM", {});
    claim->onClick.AddListener([p] { p->Claim(); });
    p->claimBtn = claim->gameObject();
    Button* close = ActionButton(buttons, "Close", "check", "CLOSE", {}, ButtonStyle::Secondary);
    close->onClick.AddListener([p] { p->Close(); });
    close->gameObject()->SetActive(false);
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

// --- Shop ---

GameObject* BuildShop() {
    // The dialog has two uses in one layout: the plain shop, and the shop opened for want of
    // diamonds, whose extra line sits in needMorePanel and starts hidden. The Shop component gets
    // the texts to fill and the panel to switch.
    DialogFrame s = MakeDialogFrame("Shop", {620, 820});
    auto* p = AttachPopup<Shop>(s);
    Title(s.window, "SHOP", 350);
    Text* need = Label(s.window, "NeedMore", "", sizes::kBodyFont, {0, 260}, {540, 56}, colors::kAccent);
    need->bold = true;
    p->title = need;
    GameObject* needPanel = Node(s.window, "NeedDiamond", {0.5f, 0.5f}, {0, 200}, {540, 50});
    auto* needDiamond = needPanel->AddComponent<UINeedDiamond>();
    needDiamond->bonusText = Label(needPanel, "Bonus", "", sizes::kSmallFont, {}, {540, 50}, colors::kTextDim);
    needPanel->SetActive(false);
    p->needMorePanel = needPanel;
    Picture(s.window, "Gem", {0, 70}, {170, 170}, Color::FromBytes(0x6F, 0xD8, 0xFF), "", "diamond");
    p->diamondBonusText = Label(s.window, "Bonus", "", 64, {0, -60}, {300, 80}, colors::kAccent);
    p->diamondBonusText->bold = true;
    p->diamondBonusText->direction = TextDirection::LeftToRight;
    Body(s.window, "GET_DIAMONDS", -135, 60);
    ActionButton(s.window, "Watch", "video", "WATCH_VIDEO", {0, -240})->onClick.AddListener([p] { p->ShowAds(); });
    GameObject* balance = Node(s.window, "Balance", {0.5f, 0.5f}, {0, -340}, {300, 56});
    Picture(balance, "Icon", {-50, 0}, {40, 40}, Color::FromBytes(0x6F, 0xD8, 0xFF), "", "diamond");
    p->_diamondText = Label(balance, "Count", "", sizes::kBodyFont, {30, 0}, {140, 50}, colors::kText);
    p->_diamondText->direction = TextDirection::LeftToRight;
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

// --- Free gifts ---

GameObject* FreeVideoEntry(Transform* parent) {
    // Makes one row of the free gifts list; BuildFreeVideo passes this function to FreeVideo as
    // its row maker. The row hangs from the top of its parent: 90 high and centred at -60, it
    // spans -15 to -105.
    GameObject* o = Node(parent->gameObject(), "Entry", {0.5f, 1}, {0, -60}, {580, 90});
    auto* bg = o->AddComponent<Image>();
    bg->sprite = "round button";
    auto* button = o->AddComponent<Button>();
    auto* item = o->AddComponent<FreeVideoItem>();
    item->bg = bg;
    item->giftImg = nullptr;
    Image* gift = Picture(o, "Image", {-240, 0}, {60, 60}, colors::kAccent, "", "gift");
    gift->gameObject()->AddComponent<RtlMirror>();
    item->ballPreview = Picture(o, "Preview", {-240, 0}, {80, 80}, Color::white());
    item->ballPreview->gameObject()->AddComponent<RtlMirror>();
    item->title = Label(o, "Title", "", sizes::kSmallFont, {-20, 0}, {340, 70}, colors::kText);
    item->title->bold = true;
    item->title->alignByDirection = true;
    item->text = Label(o, "Text", "", sizes::kSmallFont, {220, 0}, {130, 60}, colors::kAccent);
    item->text->direction = TextDirection::LeftToRight;
    item->text->gameObject()->AddComponent<RtlMirror>();
    Image* play = Picture(o, "Play", {230, 0}, {56, 56}, colors::kPrimary, "", "play");
    play->gameObject()->AddComponent<RtlMirror>();
    // Overlaps the text on the right (202 to 258 against 155 to 285), so it starts hidden and
    // should not be shown while that text is.
    play->gameObject()->SetActive(false);
    button->onClick.AddListener([item] { item->Button_Click(); });
    return o;
}

GameObject* BuildFreeVideo() {
    DialogFrame s = MakeDialogFrame("FreeVideo", {640, 1100});
    auto* p = AttachPopup<FreeVideo>(s);
    Title(s.window, "FREE_GIFTS", 490);
    GameObject* scroll = Node(s.window, "ScrollView", {0.5f, 0.5f}, {0, -50}, {600, 960});
    GameObject* content = Node(scroll, "Content", {0.5f, 1}, {0, 0}, {600, 960});
    // The rows hang from the content's top edge, and the pivot there keeps that edge in place when
    // the height changes.
    RectOf(content)->pivot = {0.5f, 1};
    p->container = RectOf(content);
    p->button = FreeVideoEntry;
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

} // namespace

// --- Ball tab ---

GameObject* BuildBallListTab(GameObject* panels, HomeManager& home, const std::string& assetsFolder) {
    // Builds two separate trees: the tab's own nodes under panels, and a 3D world with its camera,
    // light and characters. UIBallList joins them, and it must be handed every part before the tab
    // is first shown. Both trees are left inactive.
    const BallCatalogue& catalogue = BallCatalogue::Get(assetsFolder);
    // Both ends of the gradient have alpha 0 ("#1D2B4500"), so the home backdrop draws nothing for
    // this tab and the carousel camera's picture stays visible behind it.
    home.bgs[1] = "gradient:" + Hex(kBallTabColor.WithAlpha(0)) + ":" + Hex(kBallTabColor.WithAlpha(0));
    GameObject* p = FillNode(panels, "BallList");
    auto* list = p->AddComponent<UIBallList>();
    // The carousel: a world of its own in front of a camera, shown with the tab.
    GameObject* world = GameObject::Create("BallCarousel");
    // Not a child of the tab, so hiding the tab does not hide it. That is why the list gets it as
    // carouselRoot; left active, its camera would go on clearing the view on other tabs.
    GameObject* cam = GameObject::Create("CarouselCamera", &world->transform);
    cam->transform.localPosition = {0, 0, -10};
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = kBallTabColor;
    GameObject* sun = GameObject::Create("Sun", &world->transform);
    sun->transform.SetLocalEulerAngles({40, -30, 0});
    sun->AddComponent<Light>()->type = LightType::Directional;
    GameObject* row = GameObject::Create("Characters", &world->transform);
    auto* zibbets = row->AddComponent<ZibbetListController>();
    zibbets->centerPoint = {0, 1.9f, 0};
    zibbets->characterSpace = 2.4f;
    // Negative because the camera stands at z -10 and the characters at z 0: a step of -2 brings
    // one from 10 units away to 8.
    zibbets->moveForwardAmount = -2; // towards the camera, which looks along +z
    zibbets->originalScale = {0.8f, 0.8f, 0.8f};
    zibbets->characterCount = static_cast<int>(catalogue.balls.size());
    // Runs when the controller asks for a character, so the ball prefabs must be registered under
    // their BallCharacterPrefab names by then.
    zibbets->makeCharacter = [](int id, Transform* parent) { return Prefabs::Create(BallCharacterPrefab(id), parent); };
    // The controller and the list point at each other with raw pointers although they live in
    // different trees; neither tree may be destroyed while the other is still in use.
    zibbets->_ballList = list;
    list->_zibbetListController = zibbets;
    list->carouselRoot = world;
    world->SetActive(false);
    // Has no picture: it only marks the part of the screen where a touch moves the carousel, the
    // top 380 of the tab.
    GameObject* band = Node(p, "Carousel", {0.5f, 1}, {0, -190}, {720, 380});
    zibbets->touchArea = RectOf(band);

    list->nameText = Label(p, "Name", "", 40, {0, 130}, {600, 60}, colors::kText);
    list->nameText->bold = true;
    list->nameText->wrap = false;
    // Filled in catalogue order, as the balls list is further down, while clicks carry b.id.
    // Position and id agree only while the catalogue numbers its balls 0, 1, 2 and so on in order.
    for (const BallInfo& b : catalogue.balls) list->nameKeys.push_back(b.nameKey);
    // The three buttons below share one spot, one for each state of the ball: chosen, for sale, or
    // won by a video. Only one should be active at a time.
    GameObject* actions = Node(p, "Actions", {0.5f, 0.5f}, {0, 45}, {600, 100});
    Button* chosen = ActionButton(actions, "Selected", "check", "SELECTED", {}, ButtonStyle::Secondary, {360, 90});
    // Serves as a label for the chosen ball, so it must not react to taps.
    chosen->interactable = false;
    list->selectedBtn = chosen->gameObject();
    Button* buy = ActionButton(actions, "Purchase", "diamond", "", {}, ButtonStyle::Primary, {360, 90});
    // Relies on ActionButton naming its caption node "Text"; the price is written into that
    // caption later.
    list->priceText = buy->gameObject()->Find("Text")->GetComponent<Text>();
    list->priceText->direction = TextDirection::LeftToRight;
    buy->onClick.AddListener([list] { list->PayDiamonds(); });
    list->purchaseBtn = buy->gameObject();
    Button* video = ActionButton(actions, "Video", "video", "WATCH_VIDEO", {}, ButtonStyle::Primary, {360, 90});
    video->onClick.AddListener([list] { list->PlayVideo(); });
    list->videoBtn = video->gameObject();

    Image* gridCard = Panel(p, "Grid", {0, -250}, {680, 500}, colors::kPanel.WithAlpha(0.92f));
    gridCard->raycastTarget = false;
    GameObject* grid = Node(gridCard->gameObject(), "Balls", {0.5f, 0.5f}, {}, {660, 480});
    list->ballContainer = grid;
    const int columns = 5;
    for (const BallInfo& b : catalogue.balls) {
        // Row and column come from the id, not from the loop's position. Ball 7 gets column 2 and
        // row 1, so x is -256 + 256 = 0 and y is 180 - 120 = 60. The card has room for four rows,
        // ids 0 to 19: a fifth row would be centred at -300, below the card's edge at -250.
        const int c = b.id % columns, r = b.id / columns;
        GameObject* cell = Node(grid, "Ball" + std::to_string(b.id), {0.5f, 0.5f},
                                {-256.0f + 128.0f * static_cast<float>(c), 180.0f - 120.0f * static_cast<float>(r)}, {116, 112});
        auto* bgIm = cell->AddComponent<Image>();
        bgIm->sprite = "round button";
        bgIm->color = list->normal;
        cell->AddComponent<RtlMirror>();
        auto* button = cell->AddComponent<Button>();
        // Copied so that the click handler holds the number itself and not a reference into the
        // catalogue.
        const int id = b.id;
        button->onClick.AddListener([list, id] { list->Click(id); });
        Picture(cell, "Picture", {}, {96, 96}, Color::white(), BallPictureName(b.id));
        Image* lock = Picture(cell, "Lock", {34, -32}, {38, 38}, colors::kText, "", b.video ? "video" : "lock");
        lock->gameObject()->SetActive(false);
        list->balls.push_back(cell);
    }
    p->SetActive(false);
    return p;
}

// --- Theme tab ---

GameObject* BuildThemeListTab(GameObject* panels, const std::string& assetsFolder) {
    // Builds one card per theme in the scene values. The position in v.themes is the theme's id,
    // and it also picks the name's key (THEME0_NAME for the first), so reordering the themes
    // changes which name and saved id each one gets.
    const SceneValues& v = SceneValues::Get(assetsFolder);
    GameObject* p = FillNode(panels, "ThemeList");
    Title(p, "THEMES", 420);
    GameObject* area = Node(p, "Strip", {0.5f, 0.5f}, {0, 40}, {720, 560});
    Image* hit = area->AddComponent<Image>();
    // Invisible, yet still hit by touches, so a drag can begin in the gaps between the cards.
    hit->color = Color::clear();
    GameObject* strip = Node(area, "Panel", {0.5f, 0.5f}, {}, {260, 540});
    GameObject* centre = Node(area, "Center", {0.5f, 0.5f}, {}, {10, 10});
    auto* list = p->AddComponent<UIThemeList>();
    list->panel = RectOf(strip);
    list->dragArea = RectOf(area);
    list->center = RectOf(centre);
    for (size_t i = 0; i < v.themes.size(); ++i) {
        const ThemeValues& tv = v.themes[i];
        const int id = static_cast<int>(i);
        // Cards are all made at the strip's centre; no spacing is set here, so the list has to lay
        // them out.
        Image* card = Panel(strip, "Theme" + std::to_string(id), {}, {240, 520}, colors::kPanelHeader);
        GameObject* c = card->gameObject();
        auto* item = c->AddComponent<ThemeItem>();
        item->id = id;
        item->images.push_back(card);
        // Copes with short colour lists: no colours give a plain panel colour, one gives a flat
        // sky, and from two on the first two make the gradient.
        const Color top = tv.bg.empty() ? colors::kPanel : tv.bg[0];
        const Color bottom = tv.bg.size() > 1 ? tv.bg[1] : top;
        Image* preview = Picture(c, "Preview", {0, 90}, {212, 300}, Color::white(), "gradient:" + Hex(top) + ":" + Hex(bottom));
        item->images.push_back(preview);
        // A few of the theme's tiles on its own sky, and the ball about to land.
        const Vector2 tiles[] = {{-50, -95}, {30, -30}, {-20, 40}, {45, 100}};
        for (int k = 0; k < 4; ++k) {
            // Colours repeat when there are fewer than four: with three, the last tile takes the
            // first colour again. The empty test must come first, as it also keeps the remainder
            // from dividing by zero.
            const Color tc = tv.tiles.empty() ? colors::kText : tv.tiles[static_cast<size_t>(k) % tv.tiles.size()];
            item->images.push_back(
                Picture(preview->gameObject(), "Tile" + std::to_string(k), tiles[k], {86 - 8.0f * k, 22}, tc, "round bar"));
        }
        const Color sub = tv.sub.empty() ? colors::kAccent : tv.sub[0];
        item->images.push_back(Picture(preview->gameObject(), "Ball", {45, 128}, {26, 26}, sub, "circle"));
        Text* name = Label(c, "Name", "THEME" + std::to_string(id) + "_NAME", 34, {0, -90}, {220, 50}, colors::kText);
        name->bold = true;
        name->wrap = false;
        item->texts.push_back(name);
        Image* lock = Picture(c, "Lock", {0, 90}, {90, 90}, colors::kText.WithAlpha(0.9f), "", "lock");
        // The lock and the Buy and Video buttons form the locked group, the check and its caption
        // the selected group. They overlap on the lower half of the card (Buy at y -160, check at
        // -170), so the groups must not be shown together.
        item->lockedIcons.push_back(lock->gameObject());
        Button* buy = ActionButton(c, "Buy", "diamond", "", {0, -160}, ButtonStyle::Primary, {210, 74});
        item->priceText = buy->gameObject()->Find("Text")->GetComponent<Text>();
        item->priceText->direction = TextDirection::LeftToRight;
        item->texts.push_back(item->priceText);
        buy->onClick.AddListener([item] { item->PayDiamonds(); });
        item->lockedIcons.push_back(buy->gameObject());
        Button* video = ActionButton(c, "Video", "video", "", {0, -228}, ButtonStyle::Secondary, {210, 56});
        video->gameObject()->Find("Text")->GetComponent<Text>()->text = LocalizationManager::Text("FREE");
        video->onClick.AddListener([item] { item->PlayVideo(); });
        item->lockedIcons.push_back(video->gameObject());
        Image* check = Picture(c, "Check", {0, -170}, {70, 70}, colors::kPrimary, "", "check");
        item->selectedIcons.push_back(check->gameObject());
        Text* chosen = Label(c, "Chosen", "SELECTED", sizes::kSmallFont, {0, -224}, {220, 44}, colors::kPrimary);
        item->selectedIcons.push_back(chosen->gameObject());
        item->texts.push_back(chosen);
        check->gameObject()->SetActive(false);
        chosen->gameObject()->SetActive(false);
        // Every picture and text of the card fades with its distance from the centre.
        item->texts.clear();
        item->images.clear();
        std::vector<Text*> texts;
        std::vector<Image*> images;
        // Gathers what is under the card at this moment, so a text or picture meant to fade with
        // the card has to be added above this step.
        c->GetComponentsInChildren<Text>(texts, true);
        c->GetComponentsInChildren<Image>(images, true);
        item->texts = texts;
        item->images = images;
        auto* tap = c->AddComponent<Button>();
        // The card's place in the list is looked up from its theme id at the time of the tap, not
        // fixed while building.
        tap->onClick.AddListener([list, item] { list->CardTapped(list->IndexOfTheme(item->id)); });
        list->bttn.push_back(item);
    }
    // The arrows point where the strip moves, in every reading direction.
    Button* prev = IconButton(p, "Prev", "", {-300, 40}, 76);
    prev->onClick.AddListener([list] { list->PrevBtn(); });
    Button* next = IconButton(p, "Next", "", {300, 40}, 76);
    next->onClick.AddListener([list] { list->NextBtn(); });
    for (auto [b, glyph] : {std::pair{prev, "<"}, std::pair{next, ">"}}) {
        // The button's own icon gives way to a text glyph. Its direction is forced left to right
        // because "<" and ">" are mirrored characters in right-to-left text and would otherwise
        // point the wrong way.
        b->gameObject()->Find("Icon")->SetActive(false);
        Text* arrow = Label(b->gameObject(), "Arrow", "", 46, {0, 4}, {70, 70}, colors::kText);
        arrow->text = glyph;
        arrow->bold = true;
        arrow->direction = TextDirection::LeftToRight;
    }
    p->SetActive(false);
    return p;
}

void AddHourlyShake(GameObject* button) {
    // Without a button, or with one that has no parent, nothing is added, as the badge needs that
    // parent. Call it once per button: a second call adds another badge and another effect.
    if (!button || !button->transform.Parent()) return;
    GameObject* parent = button->transform.Parent()->gameObject();
    const Vector2 at = RectOf(button)->anchoredPosition;
    // The badge is a sibling of the button with the same anchor, 30 to the right and 30 up: a
    // button at (-60, 100) gets it at (-30, 130). The position is read once, so place the button
    // before calling.
    GameObject* badge = Node(parent, "Badge", RectOf(button)->anchorMin, {at.x + 30, at.y + 30}, {24, 24});
    auto* im = badge->AddComponent<Image>();
    im->sprite = "circle";
    im->color = colors::kDanger;
    im->raycastTarget = false;
    badge->AddComponent<RtlMirror>();
    badge->SetActive(false);
    button->AddComponent<ItweenShakeEffect>()->badge = badge;
}

void RegisterEconomyPopups() {
    // Sets the hooks and registers the builders by name; no dialog is built here. It has to run
    // before anything creates one of these prefabs or asks for a ball's picture name.
    DiamondWallet::InstallVideoGiftStep();
    UIBallList::pictureName = BallPictureName;
    HomeManager::dailyGiftActiveDay = DailyGift::GetActiveDay;
    Prefabs::Register("Prefabs/DailyGift", BuildDailyGift);
    Prefabs::Register("Prefabs/Shop", BuildShop);
    Prefabs::Register("Prefabs/FreeVideo", BuildFreeVideo);
}

} // namespace pj
