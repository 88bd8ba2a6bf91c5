// LineBreak: a tile caption ("ENDLESS MODE", "NEW HIGHSCORE"); flies back and hides when the
// ball reaches it or StartHide is called. Showing it again clears the flight.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/vector.h"

namespace pj {

class Text3D;
class Collider;

class LineBreak : public Component {
public:
    Text3D* text = nullptr;
    Vector3 originalPosition;
    bool isHiding = false;

    void Awake() override;
    void OnEnable() override { isHiding = false; }
    // A flight cut short (the tile hidden for the next run) still ends at the caption's place.
    void OnDisable() override {
        if (isHiding) transform().localPosition = originalPosition;
    }
    void OnTriggerEnter(Collider& other) override;
    void SetText(const std::string& t);
    void StartHide();

private:
    Routine Hide();
};

} // namespace pj
