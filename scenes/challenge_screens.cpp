// Challenge screens: the list's scene values, the tab with its rows, the two dialogs.
#include "scenes/challenge_screens.h"

#include <nlohmann/json.hpp>

#include "economy/achievement_item.h"
#include "economy/achievement_obj.h"
#include "economy/achievement_pop_up.h"
#include "economy/challenge.h"
#include "economy/ui_achievements.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "scenes/dialog_frame.h"
#include "scenes/ui_kit.h"
#include "shell/rtl_mirror.h"

namespace pj {

using namespace ui;

namespace {

// A whole number from 0 to a million under `key` (absent: 0); false for anything else, so a
// reward can never charge the player nor a target overflow.
bool Amount(const nlohmann::json& e, const char* key, int& out) {
    const auto it = e.find(key);
    if (it == e.end()) {
        out = 0;
        return true;
    }
    // Tests the JSON type, not only the value: 5 passes, while 5.0, "5" and null are refused.
    if (!it->is_number_integer()) return false;
    // Read wide and range-checked before the cast to int, so a number too big for int is refused
    // instead of being cut down to a plausible one.
    const auto v = it->get<long long>();
    if (v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// Fills a local list and moves it into AchievementObj::List() only once the whole text has been
// read, so a failure halfway leaves the previous list as it was. There are two grades of error: an
// unknown kind or a bad amount skips that entry, while anything that throws (broken JSON, no
// "challenges", an entry without "type", an icon that is not a string) fails the whole text.
bool ParseChallengeList(const std::string& jsonText, std::string* error) {
    std::deque<AchievementObj> list;
    try {
        const auto j = nlohmann::json::parse(jsonText);
        for (const auto& e : j.at("challenges")) {
            AchievementObj a;
            const std::string kind = e.at("type").get<std::string>();
            if (!ParseAchievementType(kind, a.type)) {
                Log::Warn("Pondjump ChallengeScreens.ParseChallengeList: no kind \"" + kind + "\"; skipped");
                continue;
            }
            if (!Amount(e, "diamonds", a.diamonds) || !Amount(e, "value", a.value)) {
                Log::Warn("Pondjump ChallengeScreens.ParseChallengeList: " + kind +
                          ": diamonds and value are whole numbers from 0 to 1000000; skipped");
                continue;
            }
            a.icon = e.value("icon", std::string("trophy"));
            list.push_back(a);
        }
    } catch (const std::exception& ex) {
        if (error) *error = ex.what();
        return false;
    }
    // Replaces the list instead of adding to it, so reading the same text twice makes no
    // duplicates.
    AchievementObj::List() = std::move(list);
    return true;
}

namespace {

Image* IconAt(GameObject* parent, const std::string& name, const std::string& icon, Vector2 pos, float size, Color c,
              Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* o = Node(parent, name, anchor, pos, {size, size});
    auto* im = o->AddComponent<Image>();
    im->icon = icon;
    im->color = c;
    im->raycastTarget = false;
    return im;
}

// The reward: a diamond and its count in one node (the node SetValues hides for the new challenge).
Text* RewardNode(GameObject* parent, Vector2 pos, Vector2 anchor, int fontSize, float width) {
    // Places both parts from the width. With 120 the diamond is centred at -40 and spans -57 to
    // -23, and the text is 76 wide from -18 to 58, a gap of 5. The text is returned, so a caller
    // that wants the whole reward must go to its parent.
    GameObject* r = Node(parent, "Reward", anchor, pos, {width, 56});
    IconAt(r, "Diamond", "diamond", {-width * 0.5f + 20, 0}, 34, colors::kAccent);
    Text* t = Label(r, "DiamondText", "", fontSize, {20, 0}, {width - 44, 52}, colors::kAccent);
    t->bold = true;
    t->richText = false;
    t->wrap = false;
    return t;
}

// The label hangs from the row's left edge and pos is its centre, so callers pass the wanted left
// edge plus half the width: 104 + 170 with a width of 340 starts the text at 104.
Text* RowLabel(GameObject* row, const std::string& name, int fontSize, Vector2 pos, Vector2 size, Color c) {
    Text* t = Label(row, name, "", fontSize, pos, size, c, {0, 0.5f});
    t->alignment = TextAnchor::MiddleLeft;
    t->alignByDirection = false;
    t->wrap = false;
    t->gameObject()->AddComponent<RtlMirror>();
    return t;
}

// Also the width of the scroll content in BuildAchievementsTab; keep the two on this one constant
// so rows fill their column.
constexpr float kRowW = 640;
constexpr float kRowH = 96;

// Builds one row and gives its parts to the AchievementItem on it. The whole row is the claim
// button, so the pictures laid over it have raycastTarget off to let the tap through to the row's
// background.
AchievementItem* MakeRow(GameObject* content) {
    GameObject* row = Node(content, "AchievementItem", {0.5f, 1}, {0, -60}, {kRowW, kRowH});
    auto* bg = row->AddComponent<Image>();
    bg->sprite = "round row";
    bg->color = colors::kRow;
    auto* item = row->AddComponent<AchievementItem>();
    row->AddComponent<Button>()->onClick.AddListener([item] { item->Claim(); });

    GameObject* disc = Node(row, "IconDisc", {0, 0.5f}, {52, 0}, {72, 72});
    auto* discIm = disc->AddComponent<Image>();
    discIm->sprite = "circle";
    discIm->color = colors::kPanelHeader;
    discIm->raycastTarget = false;
    disc->AddComponent<RtlMirror>();
    item->icon = IconAt(disc, "Icon", "trophy", {}, 42, colors::kAccent);

    item->titleText = RowLabel(row, "Title", 28, {104 + 170, 18}, {340, 40}, colors::kText);
    item->titleText->bold = true;
    // Shares the line at y -22 with the track and the count below, so showing it together with
    // them would draw one over the other.
    item->subText = RowLabel(row, "Sub", 22, {104 + 170, -22}, {340, 32}, colors::kTextDim);

    // Progress: the track (the bar's parent, hidden once complete) and the count beside it.
    GameObject* track = Node(row, "Track", {0, 0.5f}, {104 + 120, -22}, {240, 14});
    auto* trackIm = track->AddComponent<Image>();
    trackIm->sprite = "round row";
    trackIm->color = colors::kSecondary;
    trackIm->raycastTarget = false;
    track->AddComponent<RtlMirror>();
    // A child of the track, so hiding the track hides the bar with it.
    GameObject* fill = FillNode(track, "Fill");
    item->progressIcon = fill->AddComponent<Image>();
    item->progressIcon->type = ImageType::Filled;
    item->progressIcon->fillMethod = FillMethod::Horizontal;
    item->progressIcon->color = colors::kPrimary;
    item->progressIcon->raycastTarget = false;
    item->progressText = RowLabel(row, "ProgressText", 22, {104 + 240 + 60, -22}, {100, 30}, colors::kTextDim);

    item->diamondText = RewardNode(row, {-155, 0}, {1, 0.5f}, 30, 120);
    // The mirror goes on the reward node, the text's parent, so the diamond and its count change
    // sides as one piece.
    item->diamondText->gameObject()->transform.Parent()->gameObject()->AddComponent<RtlMirror>();
    item->statusIcon = IconAt(row, "StatusIcon", "lock", {-50, 0}, 52, colors::kAccent, {1, 0.5f});
    item->statusIcon->gameObject()->AddComponent<RtlMirror>();
    // Sits on the same spot as the status icon and starts hidden; the two are meant to be seen one
    // at a time.
    item->doneIcon = IconAt(row, "Done", "check", {-50, 0}, 46, colors::kPrimary, {1, 0.5f});
    item->doneIcon->gameObject()->AddComponent<RtlMirror>();
    item->doneIcon->gameObject()->SetActive(false);
    return item;
}

// The texts are built empty and the component keeps pointers to them to fill in. The title and
// button captions are passed as keys.
GameObject* BuildAchievementPopUp() {
    DialogFrame s = MakeDialogFrame("AchievementPopUp", {600, 640});
    auto* p = AttachPopup<AchievementPopUp>(s);
    p->location = LOCATION_NAME::ACHIEVEMENT_POPUP;
    Title(s.window, "CHALLENGE_COMPLETE", 250);
    IconAt(s.window, "Trophy", "trophy", {0, 120}, 130, colors::kAccent);
    p->achievementName = Label(s.window, "AchievementName", "", sizes::kBodyFont, {0, 0}, {520, 80}, colors::kText);
    p->achievementName->bold = true;
    p->achievementName->richText = false;
    p->diamondText = RewardNode(s.window, {0, -85}, {0.5f, 0.5f}, 44, 200);
    ActionButton(s.window, "Claim", "gift", "CLAIM", {0, -215})->onClick.AddListener([p] { p->Claim(); });
    // Closed unclaimed, the reward waits on its row.
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

// Informs only: the OK button and the corner button both just close it.
GameObject* BuildChallenge() {
    DialogFrame s = MakeDialogFrame("Challenge", {600, 640});
    auto* p = AttachPopup<Challenge>(s);
    Title(s.window, "NEW_CHALLENGE", 250);
    IconAt(s.window, "Icon", "trophy", {0, 120}, 130, colors::kDanger);
    p->desc = Label(s.window, "Desc", "", sizes::kBodyFont, {0, -40}, {520, 170}, colors::kText);
    p->desc->lineSpacing = 1.15f;
    ActionButton(s.window, "Ok", "check", "OK", {0, -215})->onClick.AddListener([p] { p->Close(); });
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

} // namespace

GameObject* BuildAchievementsTab(GameObject* panels) {
    GameObject* p = FillNode(panels, "Achievements");
    p->SetActive(false); // built hidden: the tab refreshes when first shown
    auto* tab = p->AddComponent<UIAchievements>();
    GameObject* scroll = FillNode(p, "ScrollView");
    // The node fills the panel, so a sizeDelta of -150 and a shift of -75 lower only its top edge.
    // In a panel 1000 high it is 850 high, from -500 to 350, and the header takes the remaining
    // 150 above.
    RectOf(scroll)->sizeDelta = {0, -150};
    RectOf(scroll)->anchoredPosition = {0, -75};
    auto* hit = scroll->AddComponent<Image>();
    hit->color = Color::clear(); // takes the drag between rows
    auto* sr = scroll->AddComponent<ScrollRect>();
    GameObject* content = Node(scroll, "Content", {0.5f, 1}, {}, {kRowW, 1000});
    // With the pivot at the top, a change of height grows the content downwards and the first row
    // keeps its place.
    RectOf(content)->pivot = {0.5f, 1};
    sr->content = RectOf(content);
    tab->container = RectOf(content);
    // The same y that MakeRow gives a new row: 96 high and centred at -60, the first one spans -12
    // to -108 below the content's top.
    tab->firstRowY = -60;
    tab->item = [](GameObject* parent) { return MakeRow(parent); };
    tab->lockIcon = "lock";
    tab->unlockIcon = "gift";
    // The header is drawn after the rows, so rows scrolled up pass under it.
    GameObject* header = Node(p, "Header", {0.5f, 1}, {0, -75}, {720, 150});
    // Left as a raycast target, so a row that has scrolled under the header cannot be tapped
    // through it.
    auto* headerIm = header->AddComponent<Image>();
    headerIm->color = colors::kBackdropTop;
    Title(header, "CHALLENGES", 0);
    return p;
}

// A failed read is logged and the rest still runs, so the dialogs exist even without a list. The
// list is read before Install.
void RegisterChallengeScreens(const std::string& assetsFolder) {
    std::string error;
    const std::string path = assetsFolder + "/scenes/challenges.json";
    if (auto text = FileSystem::ReadAllText(path, &error)) {
        if (!ParseChallengeList(*text, &error)) Log::Error("Pondjump ChallengeScreens: " + path + ": " + error);
    } else {
        Log::Error("Pondjump ChallengeScreens: cannot read " + path + ": " + error);
    }
    AchievementObj::Install();
    Prefabs::Register("Prefabs/AchievementPopUp", BuildAchievementPopUp);
    Prefabs::Register("Prefabs/Challenge", BuildChallenge);
}

} // namespace pj
