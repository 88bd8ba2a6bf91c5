// SettingList: the settings tab. Music and sound switches (button sound, flip, redraw; music
// also stops or starts the home preview), the language (opens LanguageSelection), the audio
// offset (opens the calibration), the credits and the version "V" + app version. The labels
// are drawn again when the language changes.
#pragma once

#include <cstdint>

#include "engine/component.h"

namespace pj {

class Image;
class Text;

class SettingList : public Component {
public:
    struct ToggleView {
        Image* image = nullptr;
        GameObject* off = nullptr;
        Text* text = nullptr;
    };
    ToggleView music, sound;
    Text* versionText = nullptr;
    Text* languageText = nullptr;
    Text* offsetText = nullptr;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void MusicToggle();
    void SoundToggle();
    void Language();
    void Credit();
    void Calibrate();
    void Redraw();

private:
    static void Draw(const ToggleView& v, bool on);
    uint32_t handler_ = 0;
    float shownOffset_ = -1e9f;
};

} // namespace pj
