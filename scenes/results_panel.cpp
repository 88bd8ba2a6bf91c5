// The results panel's layout (720x1280 reference, portrait) and the routes of its buttons.
#include "scenes/results_panel.h"

#include "data/core_data.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/game_completed_ui.h"
#include "gameplay/results_routes.h"
#include "gameplay/ui_controller.h"
#include "mobile/mobile_services.h"
#include "scenes/ui_kit.h"
#include "shell/popup_ui.h"
#include "shell/rtl_mirror.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

namespace pj {

namespace {

using namespace ui;

Image* Picture(GameObject* parent, const std::string& name, const char* icon, Vector2 pos, float size, Color c) {
    GameObject* o = Node(parent, name, {0.5f, 0.5f}, pos, {size, size});
    auto* im = o->AddComponent<Image>();
    im->icon = icon;
    im->color = c;
    im->raycastTarget = false;
    return im;
}

// Three star slots: a dim bed each, and the star the routine pops in over it.
void BuildStars(GameObject* card, GameCompletedUI& r) {
    GameObject* row = Node(card, "Stars", {0.5f, 0.5f}, {0, 372}, {480, 150});
    const float xs[] = {-150, 0, 150};
    const float ys[] = {-10, 12, -10};
    GameObject** stars[] = {&r.star1, &r.star2, &r.star3};
    for (int i = 0; i < 3; ++i) {
        const float size = i == 1 ? 130.0f : 104.0f;
        Picture(row, "Bed" + std::to_string(i + 1), "star", {xs[i], ys[i]}, size, Color(1, 1, 1, 0.16f));
        *stars[i] = Picture(row, "Star" + std::to_string(i + 1), "star", {xs[i], ys[i]}, size, colors::kAccent)->gameObject();
        (*stars[i])->SetActive(false);
        // The first star lands at the reading start.
        (*stars[i])->AddComponent<RtlMirror>();
    }
}

// A small card with a caption over a number; the whole card is a button when asked.
Text* StatCard(GameObject* card, const std::string& name, const char* icon, const std::string& key, float x, Button** button) {
    GameObject* o = Panel(card, name, {x, 35}, {270, 120}, colors::kRow)->gameObject();
    o->AddComponent<RtlMirror>();
    if (button) *button = o->AddComponent<Button>();
    Picture(o, "Icon", icon, {-95, 0}, 44, colors::kAccent)->gameObject()->AddComponent<RtlMirror>();
    Label(o, "Caption", key, sizes::kSmallFont, {25, 26}, {190, 40}, colors::kTextDim);
    Text* value = Label(o, "Value", "", 44, {25, -18}, {190, 56});
    value->bold = true;
    value->wrap = false;
    return value;
}

void BuildNextSong(GameObject* card, GameCompletedUI& r) {
    // The line across the top says why; the name sits at the reading start, the one action
    // that applies at the end.
    GameObject* panel = Panel(card, "UnlockSong", {0, -320}, {580, 190}, colors::kPanelHeader)->gameObject();
    r.unlockSong = panel;
    r.unlockSongDesc = Label(panel, "Desc", "", sizes::kSmallFont, {0, 55}, {540, 44}, colors::kTextDim);
    r.unlockSongName = Label(panel, "Name", "", 38, {-140, -22}, {260, 60});
    r.unlockSongName->bold = true;
    r.unlockSongName->wrap = false;
    r.unlockSongName->gameObject()->AddComponent<RtlMirror>();
    r.unlockSongAuthor = Label(panel, "Author", "", sizes::kSmallFont, {-140, -68}, {260, 30}, colors::kTextDim);
    r.unlockSongAuthor->gameObject()->AddComponent<RtlMirror>();
    const Vector2 at(148, -25), size(264, 96);
    r.unlockSongPlay = ActionButton(panel, "Play", "play", "PLAY", at, ButtonStyle::Primary, size);
    r.unlockVideo = ActionButton(panel, "Video", "video", "UNLOCK", at, ButtonStyle::Primary, size);
    r.unlockPurchase = ActionButton(panel, "Purchase", "diamond", "", at, ButtonStyle::Secondary, size);
    for (Button* b : {r.unlockSongPlay, r.unlockVideo, r.unlockPurchase}) b->gameObject()->AddComponent<RtlMirror>();
    // The purchase button's face is its price row: the diamond and the price.
    GameObject* face = r.unlockPurchase->gameObject();
    r.unlockSongPrice = face->Find("Text")->GetComponent<Text>();
    r.unlockSongPrice->gameObject()->name = "Price";
}

} // namespace

void BuildResultsPanel(GameObject* canvas, UIController& ui) {
    GameObject* root = FillNode(canvas, "GameOver");
    root->AddComponent<Image>()->color = colors::kDim; // takes the touch: nothing below reacts
    GameObject* card = Panel(root, "Window", {0, 10}, {660, 1180})->gameObject();
    root->SetActive(false);
    auto* r = root->AddComponent<GameCompletedUI>();
    r->shakeTarget = card;

    r->songName = Label(card, "SongName", "", sizes::kTitleFont, {0, 510}, {560, 80});
    r->songName->bold = true;
    r->songName->wrap = false;
    BuildStars(card, *r);

    Label(card, "ScoreCaption", "SCORE", sizes::kSmallFont, {0, 272}, {400, 40}, colors::kTextDim);
    r->scoreText = Label(card, "Score", "", 110, {0, 200}, {500, 110});
    r->scoreText->bold = true;
    r->scoreText->wrap = false;
    r->newBest = Label(card, "NewBest", "NEW_BEST", sizes::kBodyFont, {0, 122}, {400, 40}, colors::kAccent)->gameObject();
    r->newBest->GetComponent<Text>()->bold = true;

    r->bestScoreText = StatCard(card, "Best", "star", "BEST", -145, nullptr);
    r->rankText = StatCard(card, "Rank", "trophy", "RANK", 145, &r->rankButton);

    GameObject* dia = Node(card, "Diamonds", {0.5f, 0.5f}, {0, -65}, {300, 70});
    Picture(dia, "Icon", "diamond", {-60, 0}, 50, Color(0.4f, 0.9f, 1));
    r->diamondText = Label(dia, "Count", "", 46, {62, 0}, {180, 64}, Color(0.4f, 0.9f, 1));
    r->diamondText->bold = true;
    r->diamondText->alignment = TextAnchor::MiddleLeft;
    r->diamondText->wrap = false;

    r->x2Diamond =
        ActionButton(card, "X2Diamond", "video", "X2_DIAMONDS", {0, -155}, ButtonStyle::Secondary, {460, 88})->gameObject();
    BuildNextSong(card, *r);

    r->menuButton = IconButton(card, "Home", "home", {-215, -500}, 110);
    r->replayButton = ActionButton(card, "Replay", "refresh", "REPLAY", {0, -500}, ButtonStyle::Primary, {280, 110});
    r->shareButton = IconButton(card, "Share", "share", {215, -500}, 110);
    r->menuButton->gameObject()->AddComponent<RtlMirror>();
    r->shareButton->gameObject()->AddComponent<RtlMirror>();
    ui.gameover = root;
}

void RegisterResultsRoutes() {
    ResultsRoutes::fadeTo = [](const std::string& scene, const std::string& song) {
        if (SceneFader::instance) SceneFader::instance->FadeTo(scene, song);
    };
    ResultsRoutes::isLeaderBoardOpen = [] { return PopupUI::FindOpen("LeaderBoard") != nullptr; };
    ResultsRoutes::showLeaderBoard = [](const std::string&, const std::string& title) {
        // The leaderboard dialog, when one is registered, shows the song's board from the top
        // under its title; without one the platform's own screen opens.
        GameObject* o = Util::ShowPopUp("LeaderBoard");
        if (!o) return;
        if (GameObject* t = o->Find("Window/Title"))
            if (auto* text = t->GetComponent<Text>()) text->text = title;
    };
    ResultsRoutes::showNeedMore = [](int missing) {
        // The shop needs a network: without one, say so rather than leave the button dead.
        if (!MobileServices::instance().IsInternetAvailable()) Util::ShowMessage(LocalizationManager::Text("NO_INTERNET"), 0);
        else Util::ShowNeedMore(missing);
    };
    ResultsRoutes::reportScore = [](int score, const std::string& songID) {
        CoreData::SetBestScore(score, songID);
        Util::ReportTotalScore();
    };
    ResultsRoutes::shareLink = Util::GetAppUrl();
}

} // namespace pj
