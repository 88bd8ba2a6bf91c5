// SharePanel: the share sheet of this build, drawn with engine UI over every scene: the text
// and link being shared, a button that copies both to the clipboard, and a close button.
// The clipboard is whatever the platform gives (SDL's on the desktop); without one the copy is
// kept in memory. Deliberately no sending anywhere: sharing is the player's own paste.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"

namespace pj {

class Button;
class Text;

class SharePanel : public Component {
public:
    // Copies a text to the system clipboard; true when it took it. Set by the desktop app.
    static inline std::function<bool(const std::string&)> clipboard;
    // The last text copied (also when no clipboard is set), for tests and the headless runner.
    static inline std::string lastCopied;

    std::string title;
    std::string message;
    std::string link;
    bool copied = false;
    Text* messageText = nullptr;
    Text* linkText = nullptr;
    Text* copiedText = nullptr;
    Button* copyButton = nullptr;
    Button* closeButton = nullptr;
    // Called once when the panel goes: whether the player copied the text.
    std::function<void(bool copied)> onClose;

    static SharePanel* Open(const std::string& title, const std::string& message, const std::string& link);
    // The panel on screen, or null.
    static SharePanel* Current();

    void Copy();
    void Close();
    void OnDestroy() override;

private:
    static inline SharePanel* current_ = nullptr;
    bool closed_ = false;
};

} // namespace pj
