// MessagePopup: the dialog that tells the player something ("DOWNLOAD_FAILED", a file that could
// not be saved). Its button closes it and then does what `func` says: 0 nothing, 1 back home,
// 2 show the run-over screen; a revive offer left open under it is cancelled.
// It also listens, for the whole process, to the file store's save and import failures, so the
// store knows no screen (Listen, called once at start).
#pragma once

#include "shell/popup_ui.h"

namespace pj {

class Text;

class MessagePopup : public PopupUI {
public:
    static inline MessagePopup* instance = nullptr;
    Text* text = nullptr;
    int func = 0;

    void Awake() override;
    void OnDestroy() override;
    void Close() override;
    void SetMessage(const std::string& msg, int setFunc);

    // Subscribes the store's failure events to Util::ShowMessage (once per process).
    static void Listen();
    static void StopListening();
};

} // namespace pj
