// The results screen of the play scene (GameCompletedUI over a dimmed screen: song, stars,
// score, best and rank, the run's diamonds, the double-diamonds video, the next song and the
// replay, home and share buttons), and the routes it takes to the screens above the run.
// Deliberately layout and wiring only: the component does the work.
#pragma once

namespace pj {

class GameObject;
class UIController;

// Builds the panel under the play scene's canvas (hidden) and makes it the run-over panel.
void BuildResultsPanel(GameObject* canvas, UIController& ui);
// Points ResultsRoutes at the fader, the dialogs and the top bar's leaderboard report.
void RegisterResultsRoutes();

} // namespace pj
