// Ball characters: prefabs, materials and pictures of the balls.
#include "scenes/ball_characters.h"

#include <memory>
#include <optional>

#include "data/core_data.h"
#include "engine/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources.h"

namespace pj {

// Publishes every ball of a catalogue under names the rest of the game can look up. Prefab and
// picture are registered as functions that run later and share one model, while the material and
// the store's three arrays are filled at once. The arrays grow in catalogue order, so with ids
// equal to indices, entry i of each belongs to ball i.
std::string BallCharacterPrefab(int id) { return "Prefabs/BallCharacter" + std::to_string(id); }

GameObject* CreateBallCharacter(const BallModel& model) {
    GameObject* root = GameObject::Create("BallCharacter");
    for (const MeshPart& part : model) {
        // A part without a mesh gets no child, so child numbers can differ from part numbers.
        if (!part.mesh) continue;
        GameObject* o = GameObject::Create(part.name, &root->transform);
        o->transform.localPosition = part.pose.position;
        o->transform.localRotation = part.pose.rotation;
        o->transform.localScale = part.pose.scale;
        auto mat = Material::Make(part.name, part.color);
        // Must happen before the next line moves mat away.
        mat->emissionColor = part.emission;
        o->AddComponent<MeshRenderer>(part.mesh, std::move(mat));
    }
    return root;
}

MeshPicture BallPicture(const BallModel& model) {
    MeshPicture pic;
    pic.parts = model;
    // Degrees: 16 about x gives the view from above, -22 about y the turn, with no roll.
    pic.view = Quaternion::Euler(16, -22, 0);
    return pic;
}

void RegisterBallCharacters(const BallCatalogue& catalogue, CoreData& core) {
    // Without clearing, a second call would append and entry i would no longer match ball i.
    core.ballGradient.clear();
    core.ballCharacterPrefabs.clear();
    core._ballMaterials.clear();
    for (const BallInfo& ball : catalogue.balls) {
        // Made on first use, then shared by the prefab's every copy and the picture.
        auto model = std::make_shared<std::optional<BallModel>>();
        // The ball is copied, so the function does not need the catalogue to stay alive. The
        // shared pointer is copied as well, so whichever of prefab or picture runs first builds
        // the model and the other finds it; the returned reference points into that shared
        // storage.
        auto get = [model, ball]() -> const BallModel& {
            if (!*model) *model = BuildBallModel(ball);
            return **model;
        };
        const std::string path = BallCharacterPrefab(ball.id);
        Prefabs::Register(path, [get] { return CreateBallCharacter(get()); });
        MeshPictures::Register(BallPictureName(ball.id), [get] { return BallPicture(get()); });
        auto material = Material::Make("Ball" + std::to_string(ball.id), ball.material);
        // Counted from 1: ball 0 is found as "BallMaterials/1", although the material itself is
        // named "Ball0".
        Resources::Register<Material>("BallMaterials/" + std::to_string(ball.id + 1), material);
        core.ballGradient.push_back(ball.trail);
        core.ballCharacterPrefabs.push_back(path);
        core._ballMaterials.push_back(material);
    }
}

} // namespace pj
