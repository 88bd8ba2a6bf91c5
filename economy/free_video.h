// FreeVideo: the free-gift dialog. Its entries: the hourly gift (5 diamonds every 30 minutes),
// the diamond video with its growing gift, every video ball not yet owned and every song whose
// state is VIDEO; a watched video unlocks the entry it was asked for (its "Play" child shows),
// and a tap on an unlocked entry plays with it.
// FreeVideoItem is one entry. Deliberately no unlock rules: CoreData and the ads layer keep them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "economy/diamond_wallet.h"
#include "shell/popup_ui.h"

namespace pj {

class Image;
class Text;
class RectTransform;

enum class FREEVIDEO_TYPE { SONG = 0, BALL = 1, THEME = 2, DIAMOND = 3, HOURLY = 4 };
const char* FreeVideoTypeName(FREEVIDEO_TYPE t);

class FreeVideoItem : public Component {
public:
    Text* title = nullptr;
    Text* text = nullptr; // status: "FREE" or the time left
    Image* bg = nullptr;
    Image* ballPreview = nullptr;
    FREEVIDEO_TYPE type = FREEVIDEO_TYPE::DIAMOND;
    std::string idString; // song id
    int idInt = 0; // ball or theme id
    int index = 0; // place in the dialog's list
    Color giftColorInactive = Color(0.5f, 0.5f, 0.6f, 1);
    Color giftColor = Color(1, 0.78f, 0.24f, 1);
    Image* giftImg = nullptr;
    std::string freeText;

    void Awake() override;
    void Update() override;
    void SetValues(FREEVIDEO_TYPE t, Color background, const std::string& song, int id, int at);
    void Button_Click();
    // The video of this entry was watched.
    void Completed();
    bool IsUnlocked() const;
    // "mm : ss" of the seconds left.
    static std::string TimeLeftText(double left);

private:
    void ShowPlay();
};

class FreeVideo : public PopupUI {
public:
    static inline FreeVideo* instance = nullptr;
    Color ballSprite = Color::FromBytes(0x3A, 0x4C, 0x8C);
    Color diamondSprite = Color::FromBytes(0x2B, 0x6F, 0x8C);
    Color themeSprite = Color::FromBytes(0x5A, 0x3A, 0x8C);
    Color musicSprite = Color::FromBytes(0x2B, 0x7C, 0x5E);
    Color hourlySprite = Color::FromBytes(0x7C, 0x5E, 0x2B);
    std::function<GameObject*(Transform* parent)> button; // makes one entry
    std::vector<FreeVideoItem*> buttonList;
    float positionY = 0;
    int currentIndex = -1;
    RectTransform* container = nullptr;
    Text* diamondBonusText = nullptr;
    // Opens a song that a watched video unlocked (the song list may register a richer one).
    static inline std::function<void(const std::string&)> openSongByID;

    static void ShowPopUp();
    void CompletedVideoAds();
    void IncreaseDiamondsVideoBonus();
    void ShowVideoStep(DiamondWallet::Step step);
    void Close() override;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void BuildList();
    void AddButton(FREEVIDEO_TYPE t, Color background, const std::string& song, int id);
    Routine CountBonus(DiamondWallet::Step step);
    std::vector<uint32_t> routes_;
    uint32_t gemRoute_ = 0;
    RoutineHandle count_;
    bool built_ = false;
};

// The attention shake of the hourly gift's button while the gift waits, and its badge.
class ItweenShakeEffect : public Component {
public:
    float shake_decay = 0.001f;
    float shake_intensity = 0.2f;
    float temp_shake_intensity = 0;
    bool waitsharking = false;
    GameObject* badge = nullptr;

    static bool isShake();
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    Routine Pause();
    Vector2 originPosition;
    Quaternion originRotation;
    bool remembered_ = false;
};

} // namespace pj
