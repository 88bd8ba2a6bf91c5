// PlayerMessage: how the stores, the services and the run ask for a message for the player.
// The message popup is a screen above them, so they raise this event and the shell shows it
// (Util::ShowMessage; the scene fader forwards while it lives). setFunc as Util::ShowMessage:
// 0 none, 1 go home, 2 show the run-over screen.
#pragma once

#include <string>

#include "engine/event.h"

namespace pj {

class PlayerMessage {
public:
    // Starts with one empty handler.
    static Event<const std::string&, int>& OnShow() {
        static Event<const std::string&, int> e = [] {
            Event<const std::string&, int> ev;
            ev.AddListener([](const std::string&, int) {});
            return ev;
        }();
        return e;
    }
    static void Show(const std::string& msg, int setFunc) { OnShow().Invoke(msg, setFunc); }
};

} // namespace pj
