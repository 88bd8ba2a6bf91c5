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

void BuildProfilePanel(GameObject* homePanel) {
    // Behind: the strip (the grandparent of the picture), white-tinted once a picture shows.
    Image* strip = Panel(homePanel, "Profile", {0, 458}, {680, 76}, colors::kRow);
    GameObject* root = strip->gameObject();
    auto* ui = root->AddComponent<LeaderBoardUI>();
    ui->background = strip;
    GameObject* frameNode = Node(root, "Frame", {0, 0.5f}, {46, 0}, {64, 64});
    frameNode->AddComponent<RtlMirror>();
    ui->frame = frameNode->AddComponent<Image>();
    ui->frame->sprite = "circle";
    ui->frame->color = colors::kAccent;
    ui->frame->raycastTarget = false;
    ui->frame->SetEnabled(false);
    GameObject* pic = Node(frameNode, "ProfileImage", {0.5f, 0.5f}, {}, {56, 56});
    ui->profileImage = pic->AddComponent<Image>();
    ui->profileImage->sprite = "circle";
    ui->profileImage->color = colors::kTextDim;
    ui->profileImage->raycastTarget = false;
    GameObject* egg = Node(frameNode, "EventEgg", {0.5f, 0.5f}, {0, -80}, {1, 1});
    ui->eventEgg = egg;
    ui->titleText = Label(root, "Title", "", sizes::kSmallFont - 4, {40, 14}, {420, 36}, colors::kText);
    ui->titleText->wrap = false;
    ui->diamondText = Label(root, "Gift", "", sizes::kSmallFont - 4, {40, -18}, {420, 32}, colors::kAccent);
    ui->diamondText->wrap = false;
    ui->profileText = Label(root, "Rank", "", 40, {-150, -16}, {200, 40}, colors::kAccent);
    ui->profileText->bold = true;
    ui->profileText->gameObject()->SetActive(false);
    Button* login = ActionButton(root, "Login", "", "LOGIN", {-80, 0}, ButtonStyle::Primary, {140, 56});
    RectOf(login->gameObject())->anchorMin = RectOf(login->gameObject())->anchorMax = {1, 0.5f};
    login->gameObject()->AddComponent<RtlMirror>();
    login->onClick.AddListener([ui] { ui->FacebookLogin_Click(); });
    ui->loginButton = login->gameObject();
    Button* board = IconButton(root, "Board", "trophy", {-40, 0}, 56, colors::kSecondary, {1, 0.5f});
    board->gameObject()->AddComponent<RtlMirror>();
    board->onClick.AddListener([] { LeaderBoardUI::ShowBoard("Total", 0); });
    board->gameObject()->SetActive(true);
}

namespace {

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
    friends->onClick.AddListener([s] { s->ShowTab(LeaderBoardScreen::Tab::Friends); });
    global->onClick.AddListener([s] { s->ShowTab(LeaderBoardScreen::Tab::Global); });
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
        v.name->richText = false;
        v.score = Label(v.root, "Score", "", sizes::kBodyFont, {230, 0}, {130, 60}, colors::kText);
        v.score->direction = TextDirection::LeftToRight;
        v.score->gameObject()->AddComponent<RtlMirror>();
        v.root->SetActive(false);
        s->rows.push_back(v);
    }
    s->status = Label(w, "Status", "", sizes::kBodyFont, {0, 60}, {560, 160}, colors::kTextDim);
    s->status->wrap = true;
    Button* login = ActionButton(w, "Login", "", "LOGIN", {0, -120});
    login->onClick.AddListener([s] { s->Login_Click(); });
    s->loginButton = login->gameObject();
    CloseButton(w)->onClick.AddListener([s] { s->Close(); });
    return root;
}

} // namespace

void RegisterSocialPopups() { Prefabs::Register("Prefabs/LeaderBoardScreen", BuildLeaderBoardScreen); }

} // namespace pj
