// The audio offset calibration dialog ("Prefabs/AudioCalibration").
#pragma once

namespace pj {

class GameObject;
GameObject* BuildCalibrationPopup();

} // namespace pj
