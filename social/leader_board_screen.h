// LeaderBoardScreen: the leaderboard screen every leaderboard button opens: one board (a
// song's or "Total") ranked among the player's friends, or the global top of that board from
// the backend. A logged-out player is offered the login instead. Deliberately no layout: the
// scenes layer builds the rows and links their texts; this fills them.
#pragma once

#include "engine/color.h"
#include "shell/popup_ui.h"

#include <memory>
#include <string>
#include <vector>

namespace pj {

class Image;
class Text;

class LeaderBoardScreen : public PopupUI {
public:
    enum class Tab { Friends, Global };
    struct RowView {
        GameObject* root = nullptr;
        Text* rank = nullptr;
        Text* name = nullptr;
        Text* score = nullptr;
    };
    // One shown row of the board.
    struct Entry {
        std::int64_t rank = 0;
        std::string name;
        std::int32_t score = 0;
        bool isPlayer = false;
    };

    static constexpr int kTopCount = 20;

    Text* boardTitle = nullptr;
    Text* status = nullptr; // "loading", "no scores yet", "log in", an error
    GameObject* loginButton = nullptr;
    Image* friendsTab = nullptr; // the tab buttons: the shown one is lit
    Image* globalTab = nullptr;
    Color litTab, dimTab;
    std::vector<RowView> rows;
    std::string boardId = "Total";
    Tab tab = Tab::Friends;
    std::vector<Entry> entries; // what the rows show, best first

    void Start() override;
    void OnDestroy() override;
    void ShowTab(Tab t);
    void Login_Click();
    // Shown board name: the song's catalogue name, or the localised "Total".
    static std::string BoardName(const std::string& boardId);

private:
    void ShowFriends();
    void ShowGlobal();
    void Render();
    void SetStatus(const std::string& key);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::uint32_t friendHandler_ = 0;
    std::uint32_t loginHandler_ = 0;
};

} // namespace pj
