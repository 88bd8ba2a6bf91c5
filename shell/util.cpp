// Util: messages and song start.
#include "shell/util.h"

#include "data/core_data.h"
#include "engine/log.h"
#include "engine/random.h"
#include "shell/scene_fader.h"

namespace pj {

void Util::ShowMessage(const std::string& msg, int setFunc) {
    lastMessage = msg;
    lastMessageFunc = setFunc;
    ++messagesShown;
    // FIXME(dialogs): opens "Prefabs/MessagePopup" once the popup screens exist.
    Log::Info("Pondjump Util.ShowMessage: " + msg);
}

void Util::GoToGamePlay(const std::string& songID) {
    if (SceneFader::instance) SceneFader::instance->FadeTo("Theme" + std::to_string(CoreData::GetSelectedTheme(songID)), songID);
}

std::string Util::FileNameToTitle(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c == '-' || c == '_' || c == ',') c = ' ';
    if (s.size() >= 23) s = s.substr(0, 22) + "...";
    return s;
}

int Util::Rand(int max) { return static_cast<int>(Random::Range(0.0f, static_cast<float>(max) + 0.5f)); }

int Util::RandomExclude(int start, int end, int exclude) {
    int n = end - start - ((exclude >= start && exclude < end) ? 1 : 0);
    if (n <= 0) return start;
    int r = start + Random::Range(0, n);
    return (exclude >= start && exclude < end && r >= exclude) ? r + 1 : r;
}

} // namespace pj
