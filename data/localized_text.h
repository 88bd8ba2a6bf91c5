// LocalizedText: shows the text of one key on the label it sits on (a UI Text, else a 3D
// text) and shows it again at every language change while it is enabled.
// Deliberately no formatting: labels whose text carries numbers are filled by their screen.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace pj {

class Text;
class Text3D;

class LocalizedText : public Component {
public:
    std::string key;
    Text* text = nullptr;
    Text3D* text3D = nullptr;

    // Sets the key and shows its text at once (scene builders set the key after AddComponent).
    void SetKey(std::string k);
    // Shows GetLocalizedValue(key) when a manager exists and the key is set.
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void Start() override { Refresh(); }
    void OnDisable() override;

private:
    uint32_t handler_ = 0;
};

} // namespace pj
