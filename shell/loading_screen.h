// LoadingScreen: the first scene's logic. It waits at least minLoadingTime (a scene value)
// until the tuning values are in and the file store is ready, asking the store for its
// catalogue again each time the wait passes minLoadingTime + 0.25 s. Then the first launch
// goes into the current song as the tutorial run; a later launch lets the "Home" scene, built
// in the background meanwhile, appear without a fade-in. A song asked for at start (the
// --song switch) is opened instead of either.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"

namespace pj {

class AsyncOperation;
class Image;

class LoadingScreen : public Component {
public:
    static inline LoadingScreen* instance = nullptr;
    float minLoadingTime = 0.3f;
    // A song asked for at start, opened instead of the tutorial or home ("" = none), and the
    // check it must pass first (false stops there: an unknown song).
    static inline std::string songId;
    static inline std::function<bool(const std::string&)> acceptSong;
    Image* spinner = nullptr;
    int catalogueRetries = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Finish();
    std::shared_ptr<AsyncOperation> home_;
    float startTime_ = 0;
    float waitStart_ = 0;
    bool moved_ = false;
};

} // namespace pj
