// MessagePopup: close actions and the store's failure messages.
#include "shell/message_popup.h"

#include "audio/sound_manager.h"
#include "data/remote_files_data.h"
#include "engine/ui/graphic.h"
#include "gameplay/continue_ui.h"
#include "gameplay/ui_controller.h"
#include "shell/home_manager.h"
#include "shell/scene_fader.h"
#include "shell/util.h"

namespace pj {

namespace {
// Closes the message dialog with a follow-up action and turns the file store's failure events into
// such dialogs. SetMessage stores the text and the func code, which Close reads when the player
// dismisses the dialog. The subscriptions live here at file level, not in a popup, so they last
// while popups come and go; Listen and StopListening are a pair guarded by listening.
uint32_t textFileHandler = 0;
uint32_t localSongHandler = 0;
bool listening = false;
} // namespace

void MessagePopup::Awake() {
    PopupUI::Awake();
    instance = this;
}

void MessagePopup::OnDestroy() {
    PopupUI::OnDestroy();
    // A newer popup may already have taken the slot in its Awake, so only the current holder
    // clears it.
    if (instance == this) instance = nullptr;
}

void MessagePopup::SetMessage(const std::string& msg, int setFunc) {
    if (text) text->text = msg;
    func = setFunc;
}

void MessagePopup::Close() {
    // Hide has the same guard, but testing here also keeps a second press from repeating the sound
    // and the follow-up action.
    if (closing() || !gameObject()->IsActiveInHierarchy()) return;
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    UIController* ui = UIController::ui;
    if (func == 2) {
        if (ui && ui->gameover) ui->gameover->SetActive(true);
    } else if (func == 1) {
        if (HomeManager::instance) HomeManager::instance->ShowHome();
        else if (SceneFader::instance) SceneFader::instance->FadeTo("Home", "");
    }
    if (ui && ui->continueui && ui->continueui->gameObject()->IsActiveInHierarchy()) ui->continueui->Cancel();
    Hide();
}

void MessagePopup::Listen() {
    if (listening) return;
    listening = true;
    // The lambda captures nothing, so it needs no live popup; func 0 means closing the message
    // leads nowhere else.
    textFileHandler = RemoteFilesData::OnTextFileError().AddListener([](const std::string& e) { Util::ShowMessage(e, 0); });
    localSongHandler = RemoteFilesData::OnLocalSongError().AddListener([](const std::string& e) { Util::ShowMessage(e, 0); });
}

void MessagePopup::StopListening() {
    if (!listening) return;
    listening = false;
    RemoteFilesData::OnTextFileError().RemoveListener(textFileHandler);
    RemoteFilesData::OnLocalSongError().RemoveListener(localSongHandler);
}

} // namespace pj
