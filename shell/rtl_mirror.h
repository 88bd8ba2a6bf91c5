// RtlMirror: keeps a UI node on the start side of its parent whatever the reading direction.
// Built for left-to-right; while the interface language reads right to left, its horizontal
// anchors, pivot and offset are mirrored (and a label's left/right alignment swapped). It looks
// again at every language change. Deliberately layout only: the text's own order is the
// renderer's job.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class RtlMirror : public Component {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Applies the direction of Text::interfaceLanguage now.
    void Apply();
    bool mirrored() const { return mirrored_; }

private:
    bool captured_ = false;
    bool mirrored_ = false;
    Vector2 anchorMin_, anchorMax_, pivot_, position_;
    int alignment_ = -1;
    uint32_t handler_ = 0;
};

} // namespace pj
