// Button: invokes onClick when a pointer press and release both land on its rect (topmost
// raycast target wins), or when Click() is called (tests). Not when it or a CanvasGroup above
// is non-interactable, or the object is inactive.
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace pj {

class Button : public Component {
public:
    Event<> onClick;
    bool interactable = true;

    // Invokes onClick if the button could be clicked now; returns whether it was.
    bool Click();
    bool IsInteractable() const;
};

} // namespace pj
