// SettingList: the switches and rows of the settings tab.
#include "shell/setting_list.h"

#include <cmath>
#include <string>

#include "audio/ground_music.h"
#include "audio/sound_manager.h"
#include "data/audio_offset.h"
#include "data/configuration.h"
#include "data/localization_manager.h"
#include "engine/engine.h"
#include "engine/ui/graphic.h"
#include "shell/language_selection.h"
#include "shell/util.h"

namespace pj {

namespace {
// Plays the click shared by the settings actions below. Those actions either change Configuration
// and call Redraw, or open a popup by name. Redraw rereads the settings instead of keeping copies,
// so it can be called at any time, as Start, OnEnable, the language event and Update do.
void ButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
}
} // namespace

void SettingList::Start() {
    Util::UpdateBannerContent(&transform());
    Redraw();
}

void SettingList::OnEnable() {
    handler_ = LocalizationManager::OnLanguageChange().AddListener([this] { Redraw(); });
    Redraw();
}

void SettingList::OnDisable() { LocalizationManager::OnLanguageChange().RemoveListener(handler_); }

void SettingList::Update() {
    // The calibration dialog stores a new offset while this list stays open under it.
    if (AudioOffset::Ms() != shownOffset_) Redraw();
}

void SettingList::Draw(const ToggleView& v, bool on) {
    // The image and the off object are opposites, so one call sets both, and every view is
    // optional.
    if (v.image) v.image->SetEnabled(on);
    if (v.off) v.off->SetActive(!on);
    if (v.text) v.text->text = LocalizationManager::Text(on ? "ON" : "OFF");
}

void SettingList::Redraw() {
    Configuration* c = Configuration::instance;
    // Without a Configuration both switches are drawn as on.
    Draw(music, c ? c->MusicIsOn() : true);
    Draw(sound, c ? c->SoundIsOn() : true);
    if (versionText) versionText->text = "V" + Util::appVersion;
    if (languageText) {
        const LocalizationManager* lm = LocalizationManager::instance;
        languageText->text = LanguageSelection::NativeName(lm ? lm->currentLanguage : "English");
    }
    // This is stored even when there is no offsetText; otherwise Update would redraw every frame.
    shownOffset_ = AudioOffset::Ms();
    if (offsetText) {
        std::string t = LocalizationManager::Text("MS_X");
        // The offset is shown in whole milliseconds, halves rounded away from zero: 12.5 reads 13
        // and -12.5 reads -13.
        if (const size_t at = t.find("{0}"); at != std::string::npos) t.replace(at, 3, std::to_string(std::lround(shownOffset_)));
        offsetText->text = t;
    }
}

void SettingList::MusicToggle() {
    ButtonSound();
    Configuration* c = Configuration::instance;
    // Without a Configuration the press still clicks, but nothing flips.
    if (!c) return;
    GroundMusic* preview = Engine::FindObjectOfType<GroundMusic>();
    if (c->MusicIsOn()) {
        c->SetMusicOff();
        // The setting changes before the preview is stopped or started, and a scene with no
        // GroundMusic changes the setting alone.
        if (preview) preview->StopMusic(false);
    } else {
        c->SetMusicOn();
        if (preview) preview->PlayMusic();
    }
    Redraw();
}

void SettingList::SoundToggle() {
    ButtonSound();
    Configuration* c = Configuration::instance;
    // The click above was requested before the flip, so it is issued under the old setting.
    if (!c) return;
    c->SetSound(!c->SoundIsOn());
    Redraw();
}

void SettingList::Language() {
    ButtonSound();
    Util::ShowPopUp("LanguageSelection");
}

void SettingList::Credit() {
    ButtonSound();
    Util::ShowPopUp("Credit");
}

void SettingList::Calibrate() {
    ButtonSound();
    Util::ShowPopUp("AudioCalibration");
}

} // namespace pj
