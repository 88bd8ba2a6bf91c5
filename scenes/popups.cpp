// Dialog prefabs: one skeleton (dimmed backdrop + "Window" card) and each dialog's contents.
#include "scenes/popups.h"

#include <functional>

#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "scenes/calibration_popup.h"
#include "scenes/economy_scenes.h"
#include "scenes/social_scenes.h"
#include "scenes/song_list_scene.h"
#include "scenes/dialog_frame.h"
#include "scenes/ui_kit.h"
#include "shell/credit.h"
#include "shell/exit_pop_up.h"
#include "shell/language_selection.h"
#include "shell/message_popup.h"
#include "shell/placeholder_popup.h"
#include "shell/rate_us.h"
#include "shell/rtl_mirror.h"
#include "shell/tips.h"

namespace pj {

namespace {

using namespace ui;

// Builds each dialog as a tree of objects in code and registers the builders under "Prefabs/"
// paths. A builder makes the frame, attaches the component that runs the dialog, lays labels and
// buttons on `s.window`, stores the parts the component needs in its fields, and returns the root.
// Button handlers capture that component as a raw pointer, so they count on it living as long as
// the buttons. DialogNames lists the names apart from the registrations in RegisterPopups, so a
// new dialog has to be added to both; kPlaceholders feeds both by itself.
GameObject* BuildMessagePopup() {
    DialogFrame s = MakeDialogFrame("MessagePopup", {600, 440});
    auto* p = AttachPopup<MessagePopup>(s, PopupAnimation::SLIDEDOWN);
    // Built with no text and handed over through `p->text`. The 520 width leaves 40 on each side
    // of the 600 window.
    p->text = Label(s.window, "Message", "", sizes::kBodyFont, {0, 60}, {520, 220}, colors::kText);
    p->text->lineSpacing = 1.15f;
    ActionButton(s.window, "Ok", "check", "OK", {0, -140})->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

GameObject* BuildRateUs() {
    DialogFrame s = MakeDialogFrame("RateUs", {620, 760});
    auto* p = AttachPopup<RateUs>(s, PopupAnimation::SLIDEDOWN);
    Title(s.window, "RATE_US", 310);
    for (int i = 0; i < 5; ++i) {
        // Offsets are from the window's centre: the stars stand at x -160, -80, 0, 80 and 160, so
        // the row is centred, with 16 between stars 64 wide.
        GameObject* star = Node(s.window, "Star" + std::to_string(i), {0.5f, 0.5f}, {-160.0f + 80.0f * i, 220}, {64, 64});
        auto* im = star->AddComponent<Image>();
        im->icon = "star";
        im->color = colors::kAccent;
        im->raycastTarget = false;
    }
    Body(s.window, "RATE_US_DESC", 100, 130);
    ActionButton(s.window, "Rate", "star", "RATE_NOW", {0, -50})->onClick.AddListener([p] { p->Rate(); });
    ActionButton(s.window, "Later", "", "LATER", {0, -170}, ButtonStyle::Secondary)->onClick.AddListener([p] { p->Later(); });
    ActionButton(s.window, "Never", "", "NEVER_ASK", {0, -275}, ButtonStyle::Plain, {sizes::kButtonW, 80})
        ->onClick.AddListener([p] { p->Never(); });
    return s.root;
}

GameObject* BuildExitPopUp() {
    DialogFrame s = MakeDialogFrame("ExitPopUp", {600, 460});
    auto* p = AttachPopup<ExitPopUp>(s, PopupAnimation::FADEIN);
    Title(s.window, "EXIT_TITLE", 150);
    Body(s.window, "EXIT_DESC", 50, 100);
    // Each button is 250 wide and centred 135 from the middle, so Yes ends at -10 and No begins at
    // 10, a gap of 20.
    Button* yes = ActionButton(s.window, "Yes", "", "YES", {-135, -130}, ButtonStyle::Danger, {250, sizes::kButtonH});
    yes->onClick.AddListener([p] { p->Confirm(); });
    Button* no = ActionButton(s.window, "No", "", "NO", {135, -130}, ButtonStyle::Secondary, {250, sizes::kButtonH});
    no->onClick.AddListener([p] { p->Close(); });
    // Both buttons need the mirror: if only one changed sides in a right-to-left language, it
    // would land on the other.
    yes->gameObject()->AddComponent<RtlMirror>();
    no->gameObject()->AddComponent<RtlMirror>();
    return s.root;
}

GameObject* BuildCredit() {
    DialogFrame s = MakeDialogFrame("Credit", {620, 640});
    auto* p = AttachPopup<Credit>(s, PopupAnimation::FADEIN);
    Title(s.window, "CREDIT", 240);
    Text* body = Body(s.window, "CREDIT_TEXT", 10, 330);
    body->color = colors::kText;
    // The version label has no key and no text here; the Credit component gets it through
    // `versionText`.
    p->versionText = Label(s.window, "Version", "", sizes::kSmallFont, {0, -260}, {400, 50}, colors::kTextDim);
    return s.root;
}

// Builds the parts of both styles at once. The two titles share the same spot at y 230, so they
// are alternatives, kept as whole objects in `title1` and `title2`.
GameObject* BuildTips() {
    DialogFrame s = MakeDialogFrame("Tips", {620, 620});
    auto* p = AttachPopup<Tips>(s, PopupAnimation::SLIDEDOWN);
    p->title1 = Title(s.window, "TIPS_TITLE_1", 230)->gameObject();
    // The second style has no close button: its title may take the whole width.
    Text* second = Label(s.window, "Title2", "TIPS_TITLE_2", sizes::kTitleFont, {0, 230}, {sizes::kPanelW - 80, 80});
    second->bold = true;
    second->wrap = false;
    p->title2 = second->gameObject();
    const char* tips[][2] = {{"TIP_1", "play"}, {"TIP_2", "music"}, {"TIP_3", "star"}};
    for (int i = 0; i < 3; ++i) {
        // Rows go at -175, -305 and -435. These are not offsets from the window's centre: -435
        // would fall outside a window 620 high.
        Row r = ListRow(s.window, std::string("Tip") + std::to_string(i + 1), tips[i][1], tips[i][0], -175.0f - 130.0f * i, 560);
        r.root->GetComponent<Image>()->raycastTarget = false;
        // A tip is a sentence: it takes the row's whole width, on two lines when it must.
        r.value->gameObject()->SetActive(false);
        auto* lr = r.label->GetComponent<RectTransform>();
        lr->sizeDelta = {430, sizes::kRowH + 6};
        // 215 is half of the 430 width, so with a centred pivot the label runs from 100 to 530,
        // inside the 560 row.
        lr->anchoredPosition.x = 100 + 215;
        r.label->wrap = true;
        r.label->fontSize = sizes::kSmallFont;
    }
    Button* close = CloseButton(s.window);
    close->onClick.AddListener([p] { p->Close(); });
    p->closeButton = close->gameObject();
    // Comes last, when `title1`, `title2` and `closeButton` are all set, so the style is chosen
    // with the whole dialog in place.
    p->SetStyle(1);
    return s.root;
}

GameObject* BuildLanguageSelection() {
    DialogFrame s = MakeDialogFrame("LanguageSelection", {660, 1060});
    auto* p = AttachPopup<LanguageSelection>(s, PopupAnimation::SLIDEDOWN);
    Title(s.window, "SELECT_LANGUAGE", 470, 440);
    p->langText = Label(s.window, "Current", "", sizes::kBodyFont, {0, 400}, {500, 56}, colors::kAccent);
    // Rich text is off so that a language name is shown as written, with no part of it read as
    // markup.
    p->langText->richText = false;
    GameObject* grid = Node(s.window, "Languages", {0.5f, 0.5f}, {0, -60}, {600, 820});
    p->langContainer = grid;
    std::vector<std::string> names;
    // Entry 0 of supportedList gets no button. Without a LocalizationManager the list stays empty
    // and the dialog opens with no languages to pick.
    if (LocalizationManager::instance)
        for (size_t i = 1; i < LocalizationManager::instance->supportedList.size(); ++i)
            names.push_back(LocalizationManager::instance->supportedList[i]);
    const float w = 286, h = 76;
    for (size_t i = 0; i < names.size(); ++i) {
        // Two columns: even entries go to x -149, odd ones to 149, leaving 12 between buttons 286
        // wide.
        const float x = (i % 2 == 0 ? -1 : 1) * (w * 0.5f + 6);
        // Integer division gives both buttons of a pair the same row: entries 0 and 1 at y 360, 2
        // and 3 at 274. The grid holds nine rows, 18 languages: the ninth is at -328, while a
        // tenth, at -414, would be centred past the lower edge at -410.
        const float y = 360 - static_cast<float>(i / 2) * (h + 10);
        // The object is named after the supportedList entry, while the label shows the native
        // name. The text key is empty because that name is set directly below.
        Button* b = ActionButton(grid, names[i], "", "", {x, y}, ButtonStyle::Secondary, {w, h});
        b->gameObject()->AddComponent<RtlMirror>(); // the first language at the reading start
        Text* label = b->gameObject()->Find("Text")->GetComponent<Text>();
        label->text = LanguageSelection::NativeName(names[i]);
        label->richText = false;
        label->fontSize = 30;
        label->bold = false;
        // The cover that dims every language but the chosen one.
        GameObject* cover = FillNode(b->gameObject(), "Deactive");
        auto* im = cover->AddComponent<Image>();
        im->sprite = "round button";
        im->color = Color(0.08f, 0.09f, 0.2f, 0.45f);
        // The cover fills the whole button, so it must let touches through or the language under
        // it could not be picked.
        im->raycastTarget = false;
    }
    // One check mark serves the whole list. It is anchored to the right edge of its parent, 30
    // inside, and the component gets it through `langActive`.
    GameObject* marker = Node(grid, "LangActive", {1, 0.5f}, {-30, 0}, {36, 36});
    auto* check = marker->AddComponent<Image>();
    check->icon = "check";
    check->color = colors::kAccent;
    check->raycastTarget = false;
    p->langActive = marker;
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

// One row of the placeholder table. `name` serves as the frame's name, the end of the prefab path
// and the entry in DialogNames, so it must differ from the other dialogs' names.
struct PlaceholderInfo {
    const char* name;
    const char* titleKey;
    const char* icon;
    LOCATION_NAME location;
};

// A row added here is enough for a new placeholder dialog: DialogNames and RegisterPopups both
// loop over this table.
const PlaceholderInfo kPlaceholders[] = {
    {"EasterEvent", "EVENT", "gift", LOCATION_NAME::POPUP_CLOSE},
};

// Builds the same dialog for any table row. The title starts with an empty key, since the real one
// goes to the component in `titleKey`; the OK button and the corner button both just close.
GameObject* BuildPlaceholder(const PlaceholderInfo& info) {
    DialogFrame s = MakeDialogFrame(info.name, {600, 560});
    auto* p = AttachPopup<PlaceholderPopup>(s, PopupAnimation::SLIDEDOWN);
    p->location = info.location;
    p->titleKey = info.titleKey;
    p->title = Title(s.window, "", 200);
    p->title->wrap = true; // a song's name may be in it: two lines before it shrinks
    p->title->GetComponent<RectTransform>()->sizeDelta.y = 110;
    GameObject* icon = Node(s.window, "Icon", {0.5f, 0.5f}, {0, 70}, {120, 120});
    auto* im = icon->AddComponent<Image>();
    im->icon = info.icon;
    im->color = colors::kAccent;
    im->raycastTarget = false;
    Body(s.window, "COMING_SOON", -40, 70);
    ActionButton(s.window, "Ok", "check", "OK", {0, -190})->onClick.AddListener([p] { p->Close(); });
    CloseButton(s.window)->onClick.AddListener([p] { p->Close(); });
    return s.root;
}

} // namespace

// The list is put together on the first call and kept for the whole run, so the returned reference
// stays valid. The order is the fixed names, the placeholders, then the song list's dialogs.
const std::vector<std::string>& DialogNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"MessagePopup",      "RateUs",           "ExitPopUp", "Credit", "Tips",
                                      "LanguageSelection", "AudioCalibration", "DailyGift", "Shop",   "FreeVideo",
                                      "AchievementPopUp",  "Challenge"};
        for (const PlaceholderInfo& p : kPlaceholders) n.push_back(p.name);
        for (const std::string& d : SongListDialogNames()) n.push_back(d);
        return n;
    }();
    return names;
}

// Only stores the builders under their paths; no dialog is built here. The names in DialogNames
// without a line of their own here rely on the three grouped calls.
void RegisterPopups() {
    Prefabs::Register("Prefabs/MessagePopup", BuildMessagePopup);
    Prefabs::Register("Prefabs/RateUs", BuildRateUs);
    Prefabs::Register("Prefabs/ExitPopUp", BuildExitPopUp);
    Prefabs::Register("Prefabs/Credit", BuildCredit);
    Prefabs::Register("Prefabs/Tips", BuildTips);
    Prefabs::Register("Prefabs/LanguageSelection", BuildLanguageSelection);
    Prefabs::Register("Prefabs/AudioCalibration", BuildCalibrationPopup);
    RegisterEconomyPopups();
    RegisterSocialPopups();
    RegisterSongListPrefabs();
    // `info` must stay a reference: the lambda keeps it after the loop ends, which works because
    // it refers to an element of the static table. A copy made by the loop would be gone by the
    // time the dialog is built.
    for (const PlaceholderInfo& info : kPlaceholders)
        Prefabs::Register(std::string("Prefabs/") + info.name, [&info] { return BuildPlaceholder(info); });
}

} // namespace pj
