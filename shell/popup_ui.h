// PopupUI: the base of every dialog. Whenever it becomes active it shows itself (FADEIN: the
// dimmed backdrop fades in; SLIDEDOWN: the backdrop fades in while the "Window" panel slides
// down from moveY into place); Close() plays the button sound, records POPUP_CLOSE and runs the
// hide routine, after which the dialog is destroyed (destroyOnClose) or deactivated. Animations
// run on unscaled time so a dialog over a paused run still moves.
// Every live dialog is listed by name so the back key and Util can find the open ones.
// Deliberately no layout: the scene builders make the panels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analytics/location_name.h"
#include "engine/component.h"

namespace pj {

class Image;
class RectTransform;

enum class PopupAnimation { FADEIN, SLIDEDOWN };

class PopupUI : public Component {
public:
    PopupAnimation type = PopupAnimation::SLIDEDOWN;
    Image* bg = nullptr; // the dimmed backdrop
    RectTransform* panel = nullptr; // "Window"; the dialog itself moves when there is none
    float moveY = 820;
    bool destroyOnClose = true;
    float bgAlpha = 1; // the backdrop's shown alpha
    std::string popupName; // the name it was opened by ("RateUs")
    LOCATION_NAME location = LOCATION_NAME::POPUP_CLOSE; // recorded when it opens (POPUP_CLOSE: none)

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // The common close: button sound, location POPUP_CLOSE, hide routine.
    virtual void Close();
    // Open: active and not closing.
    bool IsOpen() const;
    bool closing() const { return closing_; }

    // The first live dialog opened under `name` that is open; nullptr when none.
    static PopupUI* FindOpen(std::string_view name);
    static const std::vector<PopupUI*>& Live() { return live_; }

protected:
    // The hide routine alone (no sound, no location), for closes of their own.
    void Hide();

private:
    Routine ShowRoutine();
    Routine HideRoutine();
    void MovePanel(float fromY, float toY, bool easeOut);
    bool closing_ = false;
    static inline std::vector<PopupUI*> live_;
};

// Exponential eases over [0, 1] (the slide of a dialog).
float EaseOutExpo(float t);
float EaseInExpo(float t);

} // namespace pj
