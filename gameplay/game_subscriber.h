// GameSubscriber: the run events the run controller broadcasts, and the run state.
#pragma once

#include <functional>

namespace pj {

enum class GameStatus { DIE = 0, P_DIE = 1, LIVE = 2 };

class GameSubscriber {
public:
    virtual ~GameSubscriber() = default;
    virtual void gameStart() = 0;
    virtual void gameContinue() = 0;
    virtual void gameOver() = 0;
    virtual void onGame() = 0;
    virtual void offGame() = 0;
};

// Invokes one run event on one subscriber; the five calls are made once and reused.
using EventCall = void (*)(GameSubscriber&);

} // namespace pj
