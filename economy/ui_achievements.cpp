// UIAchievements: rows made from the list, values and places set at every showing.
#include "economy/ui_achievements.h"

#include "audio/sound_manager.h"
#include "data/core_data.h"
#include "data/localization_manager.h"
#include "economy/achievement_item.h"
#include "economy/achievement_obj.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "shell/home_manager.h"
#include "shell/util.h"

namespace pj {

void UIAchievements::Awake() {
    instance = this;
    Util::UpdateBannerContent(&transform());
}

void UIAchievements::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UIAchievements::OnEnable() {
    Util::UpdateBannerContent(&transform());
    // The rows' texts are written, not keyed: a language change writes them again.
    languageHandler_ = LocalizationManager::OnLanguageChange().AddListener([this] { Refresh(); });
    Refresh();
}

void UIAchievements::OnDisable() { LocalizationManager::OnLanguageChange().RemoveListener(languageHandler_); }

void UIAchievements::Refresh() {
    std::deque<AchievementObj>& list = AchievementObj::List();
    // Rows are made once per challenge; a list set after the tab was built gets its rows here.
    while (items.size() < list.size() && item && container) items.push_back(item(container->gameObject()));
    // Counts made since the catalogue loaded (runs, unlocks) show at once; RECEIVED stays.
    if (CoreData::instance) CoreData::instance->UpdateAchievement();
    else AchievementObj::UpdateAll();
    for (size_t i = 0; i < items.size(); ++i) {
        AchievementItem* row = items[i];
        if (!row) continue;
        const bool used = i < list.size();
        row->gameObject()->SetActive(used);
        if (!used) continue;
        row->SetValues(&list[i]);
        if (auto* rt = row->gameObject()->GetComponent<RectTransform>())
            rt->anchoredPosition = Vector2(rt->anchoredPosition.x, firstRowY - kRowStep * static_cast<float>(i));
    }
    if (container) container->sizeDelta.y = kRowStep * static_cast<float>(list.size()) + kExtraHeight;
}

void UIAchievements::Close() {
    gameObject()->SetActive(false);
    if (SoundManager::instance) SoundManager::instance->PlayGameButton();
    if (HomeManager::instance) HomeManager::instance->ShowHome();
}

} // namespace pj
