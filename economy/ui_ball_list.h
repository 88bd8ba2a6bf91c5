// UIBallList: the ball tab. A grid of ball buttons (each with its picture as first child and a
// "Lock" child) under the character carousel; a tap or a swipe shows a ball, an owned one
// becomes the chosen ball (the one the run shows), a locked one offers the pay button (the
// ball price) or, for a video ball, the watch-a-video button.
// Deliberately no drawing of balls: the pictures and characters come from the scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"

namespace pj {

class Text;
class ZibbetListController;

class UIBallList : public Component {
public:
    static inline UIBallList* Instance = nullptr;
    // Balls unlocked by a rewarded video instead of diamonds.
    static inline std::vector<int> videoItems = {6, 7, 10, 15, 19};
    // The picture sprite of a ball, for screens that show one without the list (set by the scene).
    static inline std::function<std::string(int)> pictureName = [](int) { return std::string(); };
    // The picture of ball `id`: its button's, else the scene's.
    static std::string PictureOf(int id);

    Color selected = Color(1, 0.78f, 0.24f, 1); // button of the chosen ball
    Color normal = Color(0.19f, 0.22f, 0.4f, 1);
    std::string lockVideo = "video"; // lock icon of a video ball
    std::string lockPrice = "lock";
    std::vector<GameObject*> balls; // buttons by ball id
    GameObject* ballContainer = nullptr;
    GameObject* videoBtn = nullptr;
    GameObject* purchaseBtn = nullptr;
    GameObject* selectedBtn = nullptr;
    Text* priceText = nullptr;
    Text* _diamondText = nullptr;
    Text* nameText = nullptr; // the shown ball's name
    std::vector<std::string> nameKeys; // name key per ball id
    int _idSelected = 0;
    ZibbetListController* _zibbetListController = nullptr;
    GameObject* carouselRoot = nullptr; // the 3D carousel, shown with the tab

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Click(int id);
    void ShowInfoBall(int id);
    void PayDiamonds();
    void UnlockBall();
    void PlayVideo();
    void Close();

    static bool IsVideoBall(int id);

private:
    void Refresh();
    void SetButtonColor(int id, Color c);
    void ShowBuyButtons(int id);
    void ShowName(int id);
    uint32_t diamondHandler_ = 0;
    uint32_t rewardRoute_ = 0;
    uint32_t languageHandler_ = 0;
};

} // namespace pj
