// UIThemeList: the theme tab, a horizontal strip of theme cards that a drag or a flick moves
// and that always settles with one card in the centre; the centred card is the largest and the
// others fade with their distance. ThemeItem is one card: locked (price and video buttons),
// owned, or chosen; choosing a theme also makes it the theme the current song plays in.
// Deliberately no theme looks: the scene draws the cards from the themes' colours.
#pragma once

#include <vector>

#include "engine/component.h"

namespace pj {

class Image;
class Text;
class RectTransform;
class UIThemeList;

enum class THEME_STATUS { LOCKED = 0, CURRENT = 1, OPENED = 2 };

class ThemeItem : public Component {
public:
    int id = 0;
    Text* priceText = nullptr;
    THEME_STATUS status = THEME_STATUS::LOCKED;
    std::vector<GameObject*> selectedIcons;
    std::vector<GameObject*> lockedIcons;
    std::vector<Text*> texts;
    std::vector<Image*> images;
    UIThemeList* list = nullptr;

    void OnEnable() override;
    void Active();
    void PayDiamonds();
    void PlayVideo();
    void Unlock();
    void SelectTheme(bool sound);
    // The card in the centre of its strip (the only one whose buttons act).
    bool IsCentred() const;
};

class UIThemeList : public Component {
public:
    static inline UIThemeList* instance = nullptr;
    RectTransform* panel = nullptr; // the strip
    RectTransform* dragArea = nullptr; // where a drag starts
    RectTransform* center = nullptr;
    std::vector<ThemeItem*> bttn;
    std::vector<float> distance;
    bool dragging = false;
    int bttnDistance = 0;
    int minButtonNum = 0;
    float clickSpeed = 0.4f;
    float startDragAnchored = 0;
    float startDragTime = 0;
    float realDistance = 0;
    float previewAnchored = -1;
    bool allowScroll = true;
    float cardSpacing = 260;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void SetSelectedItem(int num, bool effect);
    void MoveToBttn(float position, float time);
    void StartDrag();
    void EndDrag();
    void MapClicked(int num);
    void NextBtn();
    void PrevBtn();
    void UnlockTheme();
    void UnSelectTheme();
    void Close();
    // A card tap: centres it, or acts on the centred card.
    void CardTapped(int num);
    int IndexOfTheme(int themeId) const;
    bool IsMoving() const { return static_cast<bool>(moving_) && movingNow_; }

private:
    void Layout();
    void SetAttributes(int i, float d);
    void MeasureRealDistance();
    Routine MoveStrip(float from, float to, float time);
    void FollowPointer();
    RoutineHandle moving_;
    bool movingNow_ = false;
    bool pointerDragging_ = false;
    float pointerStartX_ = 0;
    float lastPointerX_ = 0;
    float pointerTravel_ = 0; // pixels the pointer moved since the press
    uint32_t rewardRoute_ = 0;
};

} // namespace pj
