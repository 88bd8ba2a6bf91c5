// ZibbetListController: swipe, snap, idle turn and turn-back of the ball characters.
#include "economy/zibbet_list_controller.h"

#include <cmath>

#include "data/core_data.h"
#include "economy/ui_ball_list.h"
#include "engine/mathf.h"
#include "engine/platform/input.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"

namespace pj {

// Shifts a row of characters with the pointer and leaves one of them centred and turning. Build
// lays the row out once, Update turns held pointer movement into equal shifts of the whole row,
// and the release hands over to Snap, a routine that carries the nearest character to the centre
// over several frames. currentCharacter and lastCurrentCharacter together signal a change: when
// they differ, Update tells _ballList, so CenterOn and SnapTo set both to stay silent.
// isCurrentCharacterRotating keeps the idle turn and the turn-back from working on the same
// character.
void ZibbetListController::Start() {
    if (!built_) Build();
}

// Runs once: built_ is set before makeCharacter is checked, so the factory and characterCount must
// be in place before Start or the first CenterOn.
void ZibbetListController::Build() {
    built_ = true;
    if (!makeCharacter) return;
    int s = CoreData::GetSelectedBall();
    s = Mathf::Clamp(s, 0, characterCount > 0 ? characterCount - 1 : 0);
    for (int i = 0; i < characterCount; ++i) {
        GameObject* c = makeCharacter(i, &transform());
        if (!c) continue;
        c->transform.localRotation = Quaternion::Euler(originalRotation);
        c->transform.localScale = originalScale;
        // The selected ball lands on centerPoint. With s = 2 and a spacing of 3, ball 0 sits at -6
        // and ball 3 at +3.
        c->transform.localPosition = centerPoint + Vector3(characterSpace * static_cast<float>(i - s), 0, 0);
        listCharacter.push_back(c);
    }
    if (listCharacter.empty()) return;
    // Clamped again because a factory that returned null leaves the list shorter than
    // characterCount.
    s = Mathf::Clamp(s, 0, static_cast<int>(listCharacter.size()) - 1);
    currentCharacter = listCharacter[s];
    MoveAndScale(currentCharacter, {});
    // Null differs from currentCharacter, so the first tracked press makes Update report the
    // starting ball.
    lastCurrentCharacter = nullptr;
    StartIdleTurn();
}

int ZibbetListController::CurrentIndex() const {
    for (size_t i = 0; i < listCharacter.size(); ++i)
        if (listCharacter[i] == currentCharacter) return static_cast<int>(i);
    return -1;
}

void ZibbetListController::MoveAndScale(GameObject* character, Vector3 move) {
    Transform& t = character->transform;
    t.localPosition = t.localPosition + move;
    const float d = std::fabs(t.localPosition.x - centerPoint.x);
    const float h = characterSpace * 0.5f;
    if (d < h) {
        const float f = 1 - d / h;
        t.localScale = originalScale * Mathf::Lerp(minScale, maxScale, f);
        t.localPosition.z = centerPoint.z + Mathf::Lerp(0, moveForwardAmount, f);
    } else {
        t.localScale = originalScale * minScale;
        t.localPosition.z = centerPoint.z;
    }
}

// Returns -1 only for an empty list; on a tie the lower index wins.
int ZibbetListController::NearestIndex() const {
    int best = -1;
    float bestD = 0;
    for (size_t i = 0; i < listCharacter.size(); ++i) {
        const float d = std::fabs(listCharacter[i]->transform.localPosition.x - centerPoint.x);
        if (best < 0 || d < bestD) {
            best = static_cast<int>(i);
            bestD = d;
        }
    }
    return best;
}

void ZibbetListController::CenterOn(int index) {
    if (!built_) Build();
    if (index < 0 || index >= static_cast<int>(listCharacter.size())) return;
    if (static_cast<bool>(snapRoutine_)) StopRoutine(snapRoutine_);
    // A stopped Snap never reaches its own reset, so the flag is cleared here.
    snapping_ = false;
    const float dx = centerPoint.x - listCharacter[index]->transform.localPosition.x;
    for (GameObject* c : listCharacter) MoveAndScale(c, {dx, 0, 0});
    if (currentCharacter != listCharacter[index]) {
        StopIdleTurn();
        currentCharacter = listCharacter[index];
        lastCurrentCharacter = currentCharacter;
        StartIdleTurn();
    }
}

void ZibbetListController::SnapTo(int index) {
    if (index < 0 || index >= static_cast<int>(listCharacter.size())) return;
    // With the object inactive the row is placed at once instead of being scrolled by a routine.
    if (!gameObject()->IsActiveInHierarchy()) {
        CenterOn(index);
        return;
    }
    lastCurrentCharacter = listCharacter[index]; // chosen by the list: nothing to report back
    // If the chosen character is already current, its turn goes on through the scroll and Snap
    // leaves it running.
    if (currentCharacter != listCharacter[index]) StopIdleTurn();
    currentCharacter = listCharacter[index];
    StartSnap(centerPoint.x - currentCharacter->transform.localPosition.x);
}

void ZibbetListController::Update() {
    if (listCharacter.empty()) return;
    const bool down = Input::GetPointerDown(), held = Input::GetPointer(), up = Input::GetPointerUp();
    if (!down && !held && !up) return;
    const Vector2 p = Input::PointerPosition();
    if (down) {
        tracking_ = !touchArea || touchArea->ScreenRect().Contains(p);
        startPos = p;
        startTime = Time::time;
        hasMoved = false;
    }
    if (!tracking_) return;
    // The press frame only records the start; movement is measured from the next frame on.
    if (held && !down) {
        endPos = p;
        endTime = Time::time;
        const Vector2 delta = startPos - endPos;
        // Smaller movements add up, because startPos moves on only after an accepted step. The
        // time check keeps the division below from dividing by zero.
        if (std::fabs(delta.x) >= swipeThresholdX && std::fabs(delta.y) <= swipeThresholdY && endTime > startTime) {
            // The first accepted step cancels a running snap, which would otherwise move the row
            // as well. A press without a swipe lets the snap finish.
            if (!hasMoved && static_cast<bool>(snapRoutine_)) {
                StopRoutine(snapRoutine_);
                snapping_ = false;
            }
            hasMoved = true;
            StopIdleTurn();
            const float direction = startPos.x - endPos.x < 0 ? 1.0f : -1.0f;
            // The row follows the pointer at a speed taken from the swipe. 50 pixels in 0.02 s
            // give 2500 / 10 * 0.25 = 62.5 units per second, or 1.25 units in a 0.02 s frame.
            const float move =
                direction * (std::fabs(delta.x) / (endTime - startTime) / 10) * scrollSpeedFactor * Time::deltaTime;
            for (GameObject* c : listCharacter) MoveAndScale(c, {move, 0, 0});
            startPos = endPos;
            startTime = endTime;
        }
    }
    if (up && hasMoved) {
        hasMoved = false;
        // Saved before the new choice, so the comparison below reports only a real change. With
        // spacing 3 and the row dragged by -1.6, the old ball is at -1.6 and the next at 1.4, so
        // the next one wins and snaps by -1.4.
        lastCurrentCharacter = currentCharacter;
        currentCharacter = listCharacter[NearestIndex()];
        StartSnap(centerPoint.x - currentCharacter->transform.localPosition.x);
    }
    if (up) tracking_ = false;
    if (currentCharacter != lastCurrentCharacter) {
        lastCurrentCharacter = currentCharacter;
        if (_ballList) _ballList->ShowInfoBall(CurrentIndex());
    }
}

void ZibbetListController::StartSnap(float distance) {
    if (static_cast<bool>(snapRoutine_)) StopRoutine(snapRoutine_);
    snapRoutine_ = StartRoutine(Snap(distance));
}

// Constant speed that covers any distance in about snapTime. The last step is cut to what remains
// so the row doesn't overshoot, and a snapTime of 0 or less covers everything in the first pass.
Routine ZibbetListController::Snap(float distance) {
    snapping_ = true;
    const float total = std::fabs(distance);
    const float sign = distance < 0 ? -1.0f : 1.0f;
    const float speed = snapTime > 0 ? total / snapTime : total;
    float covered = 0;
    while (covered < total) {
        float step = speed * Time::deltaTime;
        if (snapTime <= 0 || covered + step > total) step = total - covered;
        covered += step;
        for (GameObject* c : listCharacter) MoveAndScale(c, {sign * step, 0, 0});
        if (covered < total) co_await Wait::NextFrame();
    }
    snapping_ = false;
    if (!(isCurrentCharacterRotating && static_cast<bool>(rotateCoroutine_))) StartIdleTurn();
}

void ZibbetListController::StartIdleTurn() {
    if (!currentCharacter || !gameObject()->IsActiveInHierarchy()) return;
    if (static_cast<bool>(rotateCoroutine_)) StopRoutine(rotateCoroutine_);
    rotateCoroutine_ = StartRoutine(IdleTurn(currentCharacter));
}

void ZibbetListController::StopIdleTurn() {
    if (!isCurrentCharacterRotating) return;
    if (static_cast<bool>(rotateCoroutine_)) StopRoutine(rotateCoroutine_);
    // Cleared before TurnBack starts, since TurnBack gives up when it finds its character current
    // and this flag set.
    isCurrentCharacterRotating = false;
    if (rotating_ && gameObject()->IsActiveInHierarchy()) StartRoutine(TurnBack(rotating_));
}

// Has no end of its own; it runs until StopIdleTurn or a new StartIdleTurn stops the routine.
Routine ZibbetListController::IdleTurn(GameObject* character) {
    isCurrentCharacterRotating = true;
    rotating_ = character;
    for (;;) {
        character->transform.localRotation =
            Quaternion::AngleAxis(rotateSpeed * Time::deltaTime, Vector3::up()) * character->transform.localRotation;
        co_await Wait::NextFrame();
    }
}

Routine ZibbetListController::TurnBack(GameObject* character) {
    const Vector3 from = character->transform.LocalEulerAngles();
    // The shorter way round to the rest angle.
    float dy = originalRotation.y - from.y;
    // Wraps the difference into -180 to 180. From 300 to a rest angle of 0, -300 becomes 240 and
    // then 60, so it turns on by 60 degrees, taking 0.33 s at 180 degrees per second.
    dy = std::fmod(dy + 540.0f, 360.0f) - 180.0f;
    const float seconds = std::fabs(dy) / resetRotateSpeed;
    float t = 0;
    while (t < seconds) {
        t += Time::deltaTime;
        const float f = seconds > 0 ? Mathf::Clamp01(t / seconds) : 1;
        character->transform.localRotation = Quaternion::Euler(Mathf::Lerp(from.x, originalRotation.x, f), from.y + dy * f,
                                                               Mathf::Lerp(from.z, originalRotation.z, f));
        if (character == currentCharacter && isCurrentCharacterRotating) co_return; // turning again
        co_await Wait::NextFrame();
    }
    // Sets the exact rest pose, also when no turn was needed and the loop never ran.
    character->transform.localRotation = Quaternion::Euler(originalRotation);
}

} // namespace pj
