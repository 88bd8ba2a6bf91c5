// BallController: landing handler.
#include "gameplay/ball_controller.h"

#include <cmath>
#include <stdexcept>

#include "audio/sound_manager.h"
#include "audio/superpowered_sdk.h"
#include "data/core_data.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "gameplay/ball_physical_controller.h"
#include "gameplay/game_controller.h"
#include "tuning/remote_variables.h"
#include "gameplay/spawner.h"
#include "gameplay/run_hud.h"

namespace pj {

// Turns the ball's trigger contacts into landings, score and streak, and colours what the player
// sees of it. Setup hides the ball's own mesh, hangs the selected character model under it and
// records that model's materials for the glow. During a live run a contact goes through
// OnTriggerEnter to Land, which asks the physics component to Jump; a refused hop leaves score,
// streak and last tile index untouched. An accepted one snaps the ball to the tile, is judged, and
// then reaches the HUD, the track and the listener in that order.
void BallController::Awake() {
    instance = this;
    ph = GetComponent<BallPhysicalController>();
    if (!mr) mr = GetComponent<MeshRenderer>();
    cTransform = &transform();
    if (mr) {
        if (CoreData::instance)
            if (auto m = CoreData::instance->GetBallMaterial()) mr->SetSharedMaterial(m);
        mr->SetEnabled(false);
    }
    transform().localRotation = Quaternion::identity();
    if (CoreData::instance)
        if (GameObject* model = CoreData::instance->CreateZibbetCurrent()) {
            model->transform.SetParent(&transform(), false);
            model->transform.localPosition = Vector3(0, -0.5f, 0);
            model->transform.localScale = Vector3(1, 1, 1);
            model->SetActive(true);
            std::vector<MeshRenderer*> meshes;
            model->GetComponentsInChildren<MeshRenderer>(meshes, true);
            for (MeshRenderer* m : meshes)
                for (Material* mat : m->GetMaterials()) {
                    glowMaterials_.push_back(mat);
                    glowBase_.push_back(mat->emissionColor);
                }
        }
}

// Each channel takes the larger of the material's own emission and the glow: own (0.2, 0.5, 0)
// with glow (0.6, 0.1, 0) gives (0.6, 0.5, 0). The stored base is used, not the current emission,
// so a later, weaker glow can bring the colour down again.
void BallController::SetGlow(const Color& c) {
    if (mr) mr->GetMaterial()->emissionColor = c;
    for (size_t i = 0; i < glowMaterials_.size(); ++i) {
        const Color& b = glowBase_[i];
        glowMaterials_[i]->emissionColor = Color(std::fmax(b.r, c.r), std::fmax(b.g, c.g), std::fmax(b.b, c.b), b.a);
    }
}

void BallController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void BallController::OnTriggerEnter(Collider& other) {
    GameController* gc = GameController::controller;
    if (!gc || gc->game != GameStatus::LIVE) return;
    try {
        Land(other);
    } catch (const std::exception& e) {
        Log::Error(std::string("Pondjump Ball.OnTriggerEnter ex:") + e.what());
    }
}

void BallController::Land(Collider& other) {
    GameController* gc = GameController::controller;
    Spawner* sp = Spawner::Intance;
    if (!sp || !ph) throw std::runtime_error("no track or ball physics");
    GameObject* vol = other.gameObject();
    if (vol->CompareTag("Block")) {
        Transform* parent = vol->transform.Parent();
        if (!parent) throw std::runtime_error("tile volume without a tile");
        Block& bl = sp->GetBlockByName(parent->gameObject()->name);
        // With tile 4 landed last, only 5 passes; 4 and 6 are ignored here, before Jump can move
        // the schedule.
        if (lastLandedIndex >= 0 && bl.index != lastLandedIndex + 1) return;
        // Read before Jump, which adds the new hop to trustTime and may reset both values when
        // endless mode starts.
        const float begin = ph->beginTime;
        const float before = ph->trustTime;
        const double contactMusic = SuperpoweredSDK::instance ? SuperpoweredSDK::instance->GetPositionAsDouble() : 0.0;
        if (!ph->Jump()) {
            if (onRefused) onRefused(bl);
            return;
        }
        // The hop just scheduled replaced `before` (counted from `begin`) as the next landing;
        // a schedule restart (endless wrap) moved the origin, so report the old pair.
        Vector3 vp = vol->transform.Position();
        Vector3 bp = cTransform->Position();
        // x stays where the player steered it, as the perfect check below measures it against the
        // tile's centre; z goes to the tile so forward drift does not carry into the next hop.
        cTransform->SetPosition(Vector3(bp.x, 0.2f, vp.z));
        bool perfect = std::fabs(bp.x - vp.x) <= RemoteVariables::Block_PerfectSize();
        // The sign flips at the first landing of the other kind: after 3, two off-centre landings
        // give -1 and -2, then a perfect one gives 1.
        if (perfect) perfectCount = perfectCount < 0 ? 1 : perfectCount + 1;
        else perfectCount = perfectCount > 0 ? -1 : perfectCount - 1;
        lastLandedIndex = bl.index;
        gc->score += 1;
        if (RunHud::instance) RunHud::instance->UpdateScore(gc->score);
        if (sp->spawnCount == RemoteVariables::UpSpeedScore()) ph->UpSpeed();
        sp->Hit(bl, perfectCount);
        if (perfectCount >= RemoteVariables::Block_PerfectTrigger()) {
            sp->ChangeBlockSize(perfectCount);
            if (SoundManager::instance) SoundManager::instance->PlaySingleSound("impactExtend");
        }
        if (perfectCount > gc->perfectCountMax) gc->perfectCountMax = perfectCount;
        // Back to 0 once the trigger is met, so a trigger of 3 needs three more off-centre
        // landings in a row to fire again. Hit above has already received the count before this
        // reset.
        if (perfectCount == -RemoteVariables::Block_BadTrigger()) {
            sp->ChangeBlockSize(perfectCount);
            perfectCount = 0;
        }
        if (onLanded) onLanded(bl, perfect, before, begin, contactMusic);
    } else if (vol->CompareTag("BlockClone")) {
        if (SoundManager::instance) SoundManager::instance->PlaySingleSound("diamond");
        if (brokenEffect) {
            brokenEffect->transform().SetPosition(cTransform->Position());
            // Theme 7 keeps a tile's colour on its "Obj/Color" child; its slab has no material.
            Color own = Color::white();
            GameObject* coloured = sp->themeId == 7 ? vol->Find("Obj/Color") : vol;
            if (auto* r = coloured ? coloured->GetComponent<MeshRenderer>() : nullptr)
                if (Material* m = r->SharedMaterial()) own = m->color;
            brokenEffect->main.startColor = Color::Lerp(own, Color::white(), 0.6f);
            brokenEffect->gameObject()->SetActive(true);
            brokenEffect->Play();
        }
        // The copy vanishes without a Jump, score or streak change, so the current hop runs on.
        if (Transform* parent = vol->transform.Parent()) parent->gameObject()->SetActive(false);
    }
}

} // namespace pj
