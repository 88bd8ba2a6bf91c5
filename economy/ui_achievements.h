// UIAchievements: the achievements tab of the home screen: one row per challenge of the list,
// refreshed (progress evaluated afresh, so counts made since the catalogue loaded show) and laid
// out every time the tab is shown. Deliberately no row look: the scene's row factory makes them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"

namespace pj {

class RectTransform;
class GameObject;
class AchievementItem;

class UIAchievements : public Component {
public:
    static inline UIAchievements* instance = nullptr;
    static constexpr float kRowStep = 103; // row i sits 103 x i below the first
    static constexpr float kExtraHeight = 500; // room below the last row

    // The row template: makes one row under `parent` (set with the scene).
    std::function<AchievementItem*(GameObject* parent)> item;
    RectTransform* container = nullptr; // the scrolling content
    std::vector<AchievementItem*> items;
    std::string lockIcon = "lock";
    std::string unlockIcon = "gift";
    float firstRowY = 0; // local y of the first row in the content

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Refresh();
    void Close();

private:
    uint32_t languageHandler_ = 0;
};

} // namespace pj
