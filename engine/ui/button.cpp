// Button clicks: Click() is the one path, used by the pointer handling and by tests.
#include "engine/ui/button.h"

#include "engine/ui/canvas.h"

namespace pj {

bool Button::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled() || IsDestroying()) return false;
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (const auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

} // namespace pj
