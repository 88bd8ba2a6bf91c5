// LeaderBoardUI: the home screen's profile panel: the player's picture and rank among friends
// on "Total" once logged in, else the invitation to log in for the 20-diamond gift and the
// login button. ShowBoard is the one way every screen opens the leaderboard (the platform's
// leaderboard screen, with our per-song friend and global boards). Deliberately no layout:
// the scenes layer builds the panel and links its elements here.
#pragma once

#include "engine/component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pj {

class Image;
class Text;

class LeaderBoardUI : public Component {
public:
    static inline LeaderBoardUI* instance = nullptr;
    // The board the leaderboard screen opens on (set by ShowBoard; "Total" by default).
    static inline std::string requestedBoard = "Total";

    Image* profileImage = nullptr;
    Text* profileText = nullptr;
    Text* titleText = nullptr;
    Text* diamondText = nullptr;
    Image* frame = nullptr; // the picture's frame (profileImage's parent), on once shown
    Image* background = nullptr; // the panel behind (its grandparent), white once shown
    GameObject* eventEgg = nullptr;
    // Over the picture: the player's initial (the renderer draws no downloaded bitmaps yet).
    Text* initial = nullptr;
    GameObject* loginButton = nullptr;
    // The picture shown: the bytes of the player's photo (cached), empty for the placeholder.
    std::vector<std::uint8_t> photo;
    std::string photoUrl;

    static void ShowBoard(const std::string& boardID, int yourScore);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetProfilePhoto(const std::string& url);
    void FriendLoadedTrigger();
    void FacebookLogin_Click();
    void LanguageHasChanged();

private:
    void ShowPicture(std::vector<std::uint8_t> bytes);
    void RefreshLoginButton();
    std::uint32_t handler_ = 0;
    std::uint32_t stateHandler_ = 0;
    bool subscribed_ = false;
};

} // namespace pj
