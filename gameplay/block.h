// Block: one tile or tile copy of the track, the handles the track builder works through.
// A plain record of non-owning pointers into the tile's object tree.
#pragma once

#include <vector>

#include "engine/color.h"
#include "engine/render/material.h"

namespace pj {

class GameObject;
class PlatformJoker;
class Animator;
class ParticleSystem;
class LineBreak;
class SpriteRenderer;
class HitShadowAnim;

enum class GAME_PLAY { NORMAL = 0, GRID2 = 1, GRID3 = 2 };

struct Block {
    GameObject* obj = nullptr;
    GameObject* sq = nullptr;
    std::vector<Material*> ma;
    PlatformJoker* pj = nullptr;
    Animator* anim = nullptr;
    ParticleSystem* ps = nullptr;
    // Cached "PS" settings (emission, main, size over lifetime) live on ps itself.
    LineBreak* text = nullptr;
    SpriteRenderer* topFire = nullptr;
    HitShadowAnim* hitShadow = nullptr;
    int index = -1; // track index of the last placement (spawnCount at that time)

    void SetColor(Color c) {
        for (Material* m : ma) m->color = c;
    }
    Color GetColor() const { return ma.empty() ? Color::black() : ma[0]->color; }
};

} // namespace pj
