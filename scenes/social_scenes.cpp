// The profile strip and the leaderboard screen, made of the UI kit.
#include "scenes/social_scenes.h"

#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "scenes/ui_kit.h"
#include "shell/rtl_mirror.h"
#include "social/leader_board_screen.h"
#include "social/leader_board_ui.h"

namespace pj {

using namespace ui;

// Lays out the two social views and connects them to the components that run them.
// BuildProfilePanel adds the strip straight into a home panel that exists already, while the
// leaderboard is only registered, as a factory that builds a new screen when the prefab is asked
// for. In both, the component sits on the root, its fields receive the nodes it will change, and
// the buttons call it through a captured pointer. Parts that depend on data not yet known, such as
// the rank and the board's rows, start hidden.
void BuildProfilePanel(GameObject* homePanel) {
    Image* strip = Panel(homePanel, "Profile", {0, 0}, {680, 70}, colors::kRow);
    GameObject* root = strip->gameObject();
    // Along the top of the tab, above the current song's header.
    RectOf(root)->anchorMin = RectOf(root)->anchorMax = {0.5f, 1};
    // At 70 high this covers 7 to 77 below the tab's top edge, inside the 80 that the home scene
    // keeps free for it.
    RectOf(root)->anchoredPosition = {0, -42};
    auto* ui = root->AddComponent<LeaderBoardUI>();
    // The picture's backing disc (its grandparent), white once a picture shows, and the ring
    // around it (its parent), on once a picture shows.
    GameObject* back = Node(root, "PictureBack", {0, 0.5f}, {46, 0}, {62, 62});
    back->AddComponent<RtlMirror>();
    ui->background = back->AddComponent<Image>();
    ui->background->sprite = "circle";
    ui->background->color = colors::kSecondary;
    ui->background->raycastTarget = false;
    GameObject* frameNode = Node(back, "Frame", {0.5f, 0.5f}, {}, {62, 62});
    ui->frame = frameNode->AddComponent<Image>();
    ui->frame->sprite = "ring";
    ui->frame->color = colors::kAccent;
    ui->frame->raycastTarget = false;
    // Turns off the ring's image and not its object: the picture and the initial are children of
    // this node and would vanish with it.
    ui->frame->SetEnabled(false);
    GameObject* pic = Node(frameNode, "ProfileImage", {0.5f, 0.5f}, {}, {52, 52});
    ui->profileImage = pic->AddComponent<Image>();
    ui->profileImage->sprite = "circle";
    ui->profileImage->color = colors::kTextDim;
    ui->profileImage->raycastTarget = false;
    ui->initial = Label(pic, "Initial", "", 30, {}, {52, 52}, colors::kPanel);
    ui->initial->bold = true;
    // The letter may be any character, so it is shown as it is.
    ui->initial->richText = false;
    GameObject* egg = Node(frameNode, "EventEgg", {0.5f, 0.5f}, {0, -80}, {1, 1});
    ui->eventEgg = egg;
    // The texts between the picture and the login button, two lines that shrink to fit.
    ui->titleText = Label(root, "Title", "", sizes::kSmallFont - 6, {-46, 15}, {400, 32}, colors::kText);
    ui->titleText->wrap = true;
    ui->titleText->overflow = TextOverflow::ShrinkToFit;
    ui->titleText->gameObject()->AddComponent<RtlMirror>(); // beside the picture in either direction
    // Shares the title's column, from -246 to 154 around the strip's middle. The disc ends at -263
    // and the login button starts at 161, so wider texts would run into one of them.
    ui->diamondText = Label(root, "Gift", "", sizes::kSmallFont - 4, {-46, -17}, {400, 30}, colors::kAccent);
    ui->diamondText->wrap = false;
    ui->diamondText->overflow = TextOverflow::ShrinkToFit;
    ui->diamondText->gameObject()->AddComponent<RtlMirror>();
    // The rank among friends at the end, where the login button was.
    ui->profileText = Label(root, "Rank", "", 44, {-80, 0}, {140, 60}, colors::kAccent);
    ui->profileText->bold = true;
    ui->profileText->direction = TextDirection::LeftToRight;
    RectOf(ui->profileText->gameObject())->anchorMin = RectOf(ui->profileText->gameObject())->anchorMax = {1, 0.5f};
    ui->profileText->gameObject()->AddComponent<RtlMirror>();
    // The rank and the login button occupy the same end of the strip, 190 to 330 and 161 to 331,
    // so the two are not meant to show together. The button is the one visible at first.
    ui->profileText->gameObject()->SetActive(false);
    Button* login = ActionButton(root, "Login", "", "LOGIN", {-94, 0}, ButtonStyle::Primary, {170, 54});
    // With the anchor moved from the middle to the right edge, the -94 given above counts from
    // that edge.
    RectOf(login->gameObject())->anchorMin = RectOf(login->gameObject())->anchorMax = {1, 0.5f};
    login->gameObject()->AddComponent<RtlMirror>();
    login->onClick.AddListener([ui] { ui->FacebookLogin_Click(); });
    if (GameObject* label = login->gameObject()->Find("Text"))
        if (auto* t = label->GetComponent<Text>()) {
            t->fontSize = sizes::kSmallFont;
            t->overflow = TextOverflow::ShrinkToFit;
            t->minFontSize = 12;
        }
    ui->loginButton = login->gameObject();
}

namespace {

// Builds the whole screen without a parent and returns its root. The dimmed backdrop comes first,
// so the window is drawn over it.
GameObject* BuildLeaderBoardScreen() {
    GameObject* root = FillNode(nullptr, "LeaderBoardScreen");
    GameObject* bgNode = FillNode(root, "Bg");
    auto* bg = bgNode->AddComponent<Image>();
    bg->color = colors::kDim;
    Image* window = Panel(root, "Window", {}, {660, 1080});
    GameObject* w = window->gameObject();
    auto* s = root->AddComponent<LeaderBoardScreen>();
    s->type = PopupAnimation::SLIDEDOWN;
    s->bg = bg;
    // The popup is told the backdrop's own alpha, so both come from the one colour.
    s->bgAlpha = colors::kDim.a;
    s->panel = RectOf(w);
    s->location = LOCATION_NAME::LEADERBOARD;
    Title(w, "LEADERBOARD", 480);
    s->boardTitle = Label(w, "Board", "", sizes::kBodyFont, {0, 410}, {560, 56}, colors::kAccent);
    s->boardTitle->wrap = false;
    s->boardTitle->richText = false;
    Button* friends = ActionButton(w, "Friends", "", "LB_FRIENDS", {-150, 330}, ButtonStyle::Secondary, {270, 72});
    Button* global = ActionButton(w, "Global", "", "LB_GLOBAL", {150, 330}, ButtonStyle::Secondary, {270, 72});
    friends->gameObject()->AddComponent<RtlMirror>();
    global->gameObject()->AddComponent<RtlMirror>();
    s->friendsTab = friends->GetComponent<Image>();
    s->globalTab = global->GetComponent<Image>();
    // Both tabs are built in the same style; the screen has their images and these two colours to
    // mark the chosen one.
    s->litTab = colors::kPrimary;
    s->dimTab = colors::kSecondary;
    friends->onClick.AddListener([s] { s->ShowTab(LeaderBoardScreen::Tab::Friends); });
    global->onClick.AddListener([s] { s->ShowTab(LeaderBoardScreen::Tab::Global); });
    // Nine rows, 76 apart and 68 high, leave gaps of 8. The centres run from 230 down to -378, so
    // the last row ends at -412, well inside a window that reaches -540. More rows need a smaller
    // step or a taller window.
    const int shown = 9;
    for (int i = 0; i < shown; ++i) {
        const float y = 230.0f - 76.0f * static_cast<float>(i);
        Image* row = Panel(w, "Row" + std::to_string(i), {0, y}, {600, 68}, colors::kRow);
        LeaderBoardScreen::RowView v;
        v.root = row->gameObject();
        v.rank = Label(v.root, "Rank", "", sizes::kBodyFont, {-250, 0}, {80, 60}, colors::kAccent);
        v.rank->bold = true;
        v.rank->GetComponent<RectTransform>()->gameObject()->AddComponent<RtlMirror>();
        v.name = Label(v.root, "Name", "", sizes::kBodyFont - 2, {-20, 0}, {340, 60}, colors::kText);
        v.name->wrap = false;
        // Player names are free text and must not be read as markup.
        v.name->richText = false;
        v.score = Label(v.root, "Score", "", sizes::kBodyFont, {230, 0}, {130, 60}, colors::kText);
        v.score->direction = TextDirection::LeftToRight;
        v.score->gameObject()->AddComponent<RtlMirror>();
        // Hidden until there is an entry to show, so a short board leaves no empty cards.
        v.root->SetActive(false);
        // The position in this list is the position on screen, top row first.
        s->rows.push_back(v);
    }
    // The message and the login button below lie in the same space as the rows, and are created
    // after them so as to be drawn in front.
    s->status = Label(w, "Status", "", sizes::kBodyFont, {0, 60}, {560, 160}, colors::kTextDim);
    s->status->wrap = true;
    Button* login = ActionButton(w, "Login", "", "LOGIN", {0, -120});
    login->onClick.AddListener([s] { s->Login_Click(); });
    s->loginButton = login->gameObject();
    CloseButton(w)->onClick.AddListener([s] { s->Close(); });
    return root;
}

} // namespace

// Has to be called before the screen is first opened; nothing is built until then.
void RegisterSocialPopups() { Prefabs::Register("Prefabs/LeaderBoardScreen", BuildLeaderBoardScreen); }

} // namespace pj
