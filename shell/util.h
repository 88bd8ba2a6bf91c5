// Util: the toolbox other screens use to show messages, start a song and look things up.
// This cut holds what the play screen needs; the popup operations grow with the dialogs.
#pragma once

#include <string>

#include "engine/vector.h"

namespace pj {

class Util {
public:
    // The last message shown (its text and what its button does), for tests and the runner.
    static inline std::string lastMessage;
    static inline int lastMessageFunc = 0;
    static inline int messagesShown = 0;

    // Opens the message popup (when the scene has one) with `msg`; setFunc 1 = go home,
    // 2 = show the run-over screen.
    static void ShowMessage(const std::string& msg, int setFunc);
    static void GoToGamePlay(const std::string& songID);
    static std::string FileNameToTitle(const std::string& name);
    static int Rand(int max);
    static int RandomExclude(int start, int end, int exclude);
    static Vector3 SetPositionX(Vector3 p, float x) { return {x, p.y, p.z}; }
    static Vector3 SetPositionY(Vector3 p, float y) { return {p.x, y, p.z}; }
    static Vector3 SetPositionZ(Vector3 p, float z) { return {p.x, p.y, z}; }
    static Vector3 SetPositionXY(Vector3 p, float x, float y) { return {x, y, p.z}; }
};

} // namespace pj
