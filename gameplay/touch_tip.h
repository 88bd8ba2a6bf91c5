// TouchTip: a hint overlay that fades in over 2 s and after 3 s gives way to the run-over panel.
#pragma once

#include "engine/component.h"

namespace pj {

class Image;
class Text;

class TouchTip : public Component {
public:
    Image* overlay = nullptr;
    Text* title = nullptr;
    Text* text = nullptr;

    void Awake() override;
    void OnEnable() override;

private:
    Routine Show();
    float alpha_[3] = {1, 1, 1}; // the scene's alpha of overlay, title and text: faded in to
};

} // namespace pj
