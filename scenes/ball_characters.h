// Ball characters: from the ball catalogue, one character prefab per ball
// ("Prefabs/BallCharacter<id>"), its material ("BallMaterials/<id + 1>", as the resource
// look-up counts) and its picture for the UI (BallPictureName(id)). Each model is built the
// first time it is needed and then shared by every copy of the character and by its picture.
// Deliberately no screens: the ball list and the gifts only name the pictures.
#pragma once

#include "engine/render/mesh_picture.h"
#include "scenes/ball_catalogue.h"
#include "scenes/ball_models/ball_models.h"

namespace pj {

class CoreData;
class GameObject;

// Registers every ball's prefab, material and picture, and fills the store's ball arrays (trail
// gradients, prefab paths, materials), replacing what was there.
void RegisterBallCharacters(const BallCatalogue& catalogue, CoreData& core);
// A character object tree: the root "BallCharacter" at the foot point, a child per model part.
GameObject* CreateBallCharacter(const BallModel& model);
// How the ball list shows a model: turned a little and seen from a little above.
MeshPicture BallPicture(const BallModel& model);
std::string BallCharacterPrefab(int id);

} // namespace pj
