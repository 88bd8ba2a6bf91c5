// ZibbetListController: the ball characters in a row that a horizontal swipe scrolls; the one
// nearest the centre grows, comes forward and turns slowly; on release the row snaps so the
// nearest character is centred, and the ball list shows that ball. A character that stops
// being the centred one turns back to its rest pose.
// Deliberately no ball rules: the ball list decides what a shown ball means.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class UIBallList;
class RectTransform;

class ZibbetListController : public Component {
public:
    float minScale = 1;
    float maxScale = 1.5f;
    float characterSpace = 3;
    float moveForwardAmount = 2; // along z; negative comes towards a camera looking along +z
    float swipeThresholdX = 5; // screen pixels
    float swipeThresholdY = 30;
    float rotateSpeed = 30; // degrees per second
    float snapTime = 0.3f;
    float resetRotateSpeed = 180;
    float scrollSpeedFactor = 0.25f;
    Vector3 centerPoint;
    Vector3 originalScale{1, 1, 1};
    Vector3 originalRotation; // Euler degrees

    // Makes the character of ball i (parented to the carousel); the scene sets it.
    std::function<GameObject*(int id, Transform* parent)> makeCharacter;
    int characterCount = 0;
    // Swipes count only when the press starts inside this rect (the carousel's band).
    RectTransform* touchArea = nullptr;

    std::vector<GameObject*> listCharacter;
    GameObject* currentCharacter = nullptr;
    GameObject* lastCurrentCharacter = nullptr;
    bool isCurrentCharacterRotating = false;
    bool hasMoved = false;
    Vector2 startPos, endPos;
    float startTime = 0, endTime = 0;
    UIBallList* _ballList = nullptr;

    void Start() override;
    void Update() override;

    // Places character i in the centre at once / scrolls the row to it.
    void CenterOn(int index);
    void SnapTo(int index);
    int CurrentIndex() const;
    // Moves a character along x and sets its scale and depth by its distance to the centre.
    void MoveAndScale(GameObject* character, Vector3 move);
    bool IsSnapping() const { return snapping_; }

private:
    void Build();
    int NearestIndex() const;
    void StartSnap(float distance);
    Routine Snap(float distance);
    Routine IdleTurn(GameObject* character);
    Routine TurnBack(GameObject* character);
    void StopIdleTurn();
    void StartIdleTurn();
    RoutineHandle rotateCoroutine_;
    RoutineHandle snapRoutine_;
    bool snapping_ = false;
    bool tracking_ = false;
    bool built_ = false;
    GameObject* rotating_ = nullptr; // the character the idle turn turns
};

} // namespace pj
