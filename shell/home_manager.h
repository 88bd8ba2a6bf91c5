// HomeManager: the home screen. Only its presence is used so far (where popups open and what
// the back key does); the tabs and their screens come with the home screen work.
#pragma once

#include "engine/component.h"

namespace pj {

class HomeManager : public Component {
public:
    static inline HomeManager* instance = nullptr;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

} // namespace pj
