// The booted game at home with the shipped challenge list, and the player's ways into the
// achievements tab: open it, find a challenge's row, scroll it into view with drags and tap it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/core_data.h"
#include "economy/achievement_item.h"
#include "economy/achievement_obj.h"
#include "economy/ui_achievements.h"
#include "engine/prefs.h"
#include "engine/ui/rect_transform.h"
#include "shell/home_manager.h"
#include "shell/popup_ui.h"
#include "tests/shell/shell_fixture.h"

namespace pj::test {

struct ChallengeHome {
    TempDir data;
    std::unique_ptr<ShellGame> g;
    // `before` runs on the settings store before the boot (a stored state to start from).
    explicit ChallengeHome(std::function<void()> before = nullptr, ShellOptions o = {}) {
        o.firstLaunch = false;
        if (before) {
            Prefs::Open((data.path / "prefs.sqlite").string());
            before();
            Prefs::Close();
        }
        g = std::make_unique<ShellGame>(data.path, o);
    }
    ~ChallengeHome() {
        AchievementItem::shareLink = nullptr;
        AchievementItem::shareMicroblog = nullptr;
        AchievementItem::startLogin = nullptr;
        HomeManager::playerLoggedIn = [] { return false; };
    }

    bool OpenTab() {
        if (!g->TapHome("TabBar/TabChallenges")) return false;
        g->StepFor(0.5);
        return HomeManager::instance->TabShown(3) && UIAchievements::instance;
    }
    static AchievementItem* Row(AchievementType type) {
        if (!UIAchievements::instance) return nullptr;
        for (AchievementItem* r : UIAchievements::instance->items)
            if (r && r->obj && r->obj->type == type) return r;
        return nullptr;
    }
    // Drags the list until the row's middle is inside the scroll view, then taps it.
    bool TapRow(AchievementType type) {
        AchievementItem* row = Row(type);
        if (!row) return false;
        const Rect view = UIAchievements::instance->gameObject()->Find("ScrollView")->GetComponent<RectTransform>()->ScreenRect();
        for (int i = 0; i < 40; ++i) {
            const float y = row->gameObject()->GetComponent<RectTransform>()->ScreenRect().center().y;
            if (y > view.y + 60 && y < view.y + view.height - 60) break;
            const float step = y < view.y + 60 ? 120.0f : -120.0f; // screen y grows upward
            const Vector2 c = view.center();
            g->hb->PressAt(c.x, c.y);
            g->hb->Step();
            for (int k = 1; k <= 4; ++k) {
                g->hb->DragTo(c.x, c.y + step * static_cast<float>(k) / 4);
                g->hb->Step();
            }
            g->hb->Release();
            g->StepFor(0.6); // the fling settles
        }
        return g->Tap(row->gameObject());
    }
    int SettledDiamonds() {
        g->StepFor(2.5); // the top bar's counting effect credits at its end
        return CoreData::instance->GetDiamonds();
    }
};

} // namespace pj::test
